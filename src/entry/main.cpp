/*
 * Program entry: hands all control to the library's run function.
 */
#include "lib/run.h"

int main() {
    ostrel::lib::run();
}
