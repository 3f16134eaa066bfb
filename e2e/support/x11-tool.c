/* What a person at the X display does and sees, for tests that must not go through the program:
 * while a command holds the program's main thread its automation endpoint answers nothing.
 *   x11-tool grab X Y W H   writes that part of the screen to stdout as a binary PPM (P6)
 *   x11-tool click X Y      moves the real pointer there and clicks its first button
 *   x11-tool key NAME       presses and releases the key of that keysym name (Tab, Right) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int grab(Display *display, int x, int y, unsigned width, unsigned height) {
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return 1;
    printf("P6\n%u %u\n255\n", width, height);
    for (unsigned row = 0; row < height; row++)
        for (unsigned column = 0; column < width; column++) {
            unsigned long pixel = XGetPixel(image, (int)column, (int)row);
            unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                                    (unsigned char)((pixel & image->green_mask) >> 8),
                                    (unsigned char)(pixel & image->blue_mask)};
            fwrite(rgb, 1, 3, stdout);
        }
    XDestroyImage(image);
    return 0;
}

static int click(Display *display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return 0;
}

static int key(Display *display, const char *name) {
    KeySym symbol = XStringToKeysym(name);
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) return 1;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return 0;
}

int main(int argc, char **argv) {
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    int status = 2;
    if (argc == 6 && strcmp(argv[1], "grab") == 0)
        status = grab(display, atoi(argv[2]), atoi(argv[3]), (unsigned)atoi(argv[4]), (unsigned)atoi(argv[5]));
    else if (argc == 4 && strcmp(argv[1], "click") == 0)
        status = click(display, atoi(argv[2]), atoi(argv[3]));
    else if (argc == 3 && strcmp(argv[1], "key") == 0)
        status = key(display, argv[2]);
    else
        fprintf(stderr, "usage: x11-tool grab X Y W H | click X Y | key NAME\n");
    XCloseDisplay(display);
    return status;
}
