#pragma once
// A fixture for scripts/check-layers.sh: two includes that point the wrong way and one that does not.
#include "platform/FileSystem.h"
#include "document/Document.h"
#include "platform/qt/QtSerialPort.h"
