// The product's version, in one place: the module's version resource, the
// tool's --version and the packages' names read it from here.
#pragma once

#define QRX_VERSION_MAJOR 1
#define QRX_VERSION_MINOR 0
#define QRX_VERSION_PATCH 0
#define QRX_VERSION_TEXT "1.0.0"
