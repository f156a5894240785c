#include "fuzz/fuzz_support.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Headless and on one thread: the fuzzer runs one input at a time, and
    // one thread keeps every run repeatable.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_THREADS", "1");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    (void)argc;
    return 0;
}
