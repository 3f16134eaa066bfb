// Compiled into the sanitizer build only: the suppressions it needs to drive a real window.

// The sanitizer runtime calls this at start; options set in UBSAN_OPTIONS still apply after it.
extern "C" __attribute__((used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:suppressions=" OSTREL_UBSAN_SUPPRESSIONS;
}
