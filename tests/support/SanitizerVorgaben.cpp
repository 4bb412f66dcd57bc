// Default options of the sanitizer runtimes for the test program; the environment still wins.
// SPDX-License-Identifier: GPL-3.0-or-later

extern "C"
{
// Leak detection is on in every test; what JUCE keeps by design is listed in the file.
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0:strict_init_order=1"; }
const char* __lsan_default_options() { return "suppressions=" VORNA_SANITIZER_ORDNER "/lsan.supp:print_suppressions=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __tsan_default_options()
{
    return "suppressions=" VORNA_SANITIZER_ORDNER "/tsan.supp:second_deadlock_stack=1:halt_on_error=1";
}
}
