/* The generated sources are checked against the example library's own device headers. */
#include "../../../../../examples/devicesupport/libraries/korpa-1.0/include/kv_device_headers.h"
