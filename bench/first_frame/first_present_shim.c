// Preloaded into a program to time its start: at the program's first
// SDL_RenderPresent the frame is presented, the wall clock (ns) is written to
// the file named by FIRST_PRESENT_FILE and the process leaves at once.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real) real(renderer);
    // Wait until the frame has really been drawn (GL queues the work).
    SDL_Rect one = {0, 0, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA8888, &pixel, 4);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* file = getenv("FIRST_PRESENT_FILE");
    FILE* out = file ? fopen(file, "w") : NULL;
    if (out) {
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(out);
    }
    _exit(0);
}
