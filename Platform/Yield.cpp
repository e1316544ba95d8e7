#include "Platform/Yield.h"

#include <QCoreApplication>

void DoEvents() {
    QCoreApplication::processEvents();
}
