#pragma once

#include <QIcon>

#include <functional>

namespace orvia::config_toolkit {

// Registers the toolkit's resource bundle the first time it is called; later calls do nothing.
void initToolkitResources();

// Registers the tool's image and template bundles; registering again has no effect.
void initPlexaResources();

// The desktop theme's icon of that name, falling back to the toolkit's image at the resource path. The image is
// decoded when the icon is first drawn or asked about.
QIcon toolkitThemeIcon(const char *theme, const char *resource);

// The icon of the image file at the path (as QIcon(path)), decoded when it is first drawn or asked about.
QIcon lazyFileIcon(const QString &path);

// The icon the function makes, made when it is first drawn or asked about.
QIcon lazyIcon(std::function<QIcon()> make);

// The desktop's "dialog-warning" icon, falling back to the toolkit's warning image.
const QIcon &warningIcon();

// The icon's pixmap at the given size drawn at half opacity, for the disabled mode and on state.
QIcon fadedIcon(const QIcon &icon, int size);

} // namespace orvia::config_toolkit
