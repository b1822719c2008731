// The main function of a window test program. The tests run under the
// program's own application object, which installs the error box as the
// handler of every failure caught where Qt calls the program (Guarded.h), so
// that a test sees the error boxes the program shows. Otherwise as
// QTEST_MAIN.
#pragma once

#include "AppErrors.h"

#include <QTest>

#define KAVRIN_APP_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        TApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
