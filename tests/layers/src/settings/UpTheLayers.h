#pragma once
// A fixture for scripts/check-layers.sh: three includes that point the wrong way and two that do not.
#include <string>
#include "platform/FileSystem.h"
#include "document/Document.h"
#include "platform/qt/QtSerialPort.h"
#include <QString>
