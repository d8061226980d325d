#pragma once

#include <QIcon>

// The icons of the design-file views. Each is built once, on first use, after the toolkit's resources are
// registered, and the same object is returned afterwards. The warning icon and the faded variant live with the
// resources (resources/KvResources.h).
namespace orvia::config_toolkit {

// The desktop's "dialog-information" icon, falling back to the toolkit's info image.
const QIcon &infoIcon();
const QIcon &taskIcon();
// The guidance marks of a parameter choice.
const QIcon &validIcon();
const QIcon &constrainedIcon();
const QIcon &preferredIcon();

} // namespace orvia::config_toolkit
