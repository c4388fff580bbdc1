// Preloaded into a program to time its start. At each of the program's first
// FIRST_PRESENT_FRAMES (default 1) SDL_RenderPresent calls the frame is
// presented and the wall clock (ns) noted; after the last of them the times
// are written, one a line, to the file named by FIRST_PRESENT_FILE, then
// "libraries N": the shared libraries mapped at the first present, and the
// process leaves at once.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMaxFrames = 64 };
static long long times[kMaxFrames];
static int presented = 0;
static int librariesAtFirst = 0;

// Distinct shared objects in this process's memory map.
static int mappedLibraries(void) {
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps) return -1;
    char line[4096], last[4096] = "";
    int count = 0;
    while (fgets(line, sizeof line, maps)) {
        const char* name = strchr(line, '/');
        if (!name || !strstr(name, ".so")) continue;
        if (strcmp(name, last) != 0) {
            ++count;
            snprintf(last, sizeof last, "%s", name);
        }
    }
    fclose(maps);
    return count;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real) real(renderer);
    // Wait until the frame has really been drawn (GL queues the work).
    SDL_Rect one = {0, 0, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA8888, &pixel, 4);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    times[presented] = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    if (presented == 0) librariesAtFirst = mappedLibraries();
    ++presented;
    const char* wanted = getenv("FIRST_PRESENT_FRAMES");
    int frames = wanted ? atoi(wanted) : 1;
    if (frames < 1) frames = 1;
    if (frames > kMaxFrames) frames = kMaxFrames;
    if (presented < frames) return;
    const char* file = getenv("FIRST_PRESENT_FILE");
    FILE* out = file ? fopen(file, "w") : NULL;
    if (out) {
        for (int i = 0; i < presented; ++i) fprintf(out, "%lld\n", times[i]);
        fprintf(out, "libraries %d\n", librariesAtFirst);
        fclose(out);
    }
    _exit(0);
}
