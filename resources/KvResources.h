#pragma once

#include <QIcon>

namespace orvia::config_toolkit {

// Registers the toolkit's resource bundle the first time it is called; later calls do nothing.
void initToolkitResources();

// Registers the tool's image and template bundles; registering again has no effect.
void initPlexaResources();

// The desktop theme's icon of that name, falling back to the toolkit's image at the resource path.
QIcon toolkitThemeIcon(const char *theme, const char *resource);

// The desktop's "dialog-warning" icon, falling back to the toolkit's warning image.
const QIcon &warningIcon();

// The icon's pixmap at the given size drawn at half opacity, for the disabled mode and on state.
QIcon fadedIcon(const QIcon &icon, int size);

} // namespace orvia::config_toolkit
