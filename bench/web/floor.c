/* The floor of the browser benchmark: the least an SDL program in wasm does
 * to show the loading screen's background, the same way the game loads it
 * (SDL_image from a preloaded package, drawn by SDL's WebGL renderer). The
 * game's first frame is measured against this one's (bench/README.md). */
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <stdio.h>

extern void tovimo_floor_first_frame(void);

static SDL_Renderer* renderer;
static SDL_Texture* texture;
static int frames;

static void frame(void) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, NULL, NULL);
    SDL_RenderPresent(renderer);
    if (++frames == 1) tovimo_floor_first_frame();
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1024, 768, SDL_WINDOW_RESIZABLE);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : NULL;
    SDL_Surface* image = IMG_Load("/assets/Loading_Background.png");
    if (!renderer || !image) {
        fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    texture = SDL_CreateTextureFromSurface(renderer, image);
    SDL_FreeSurface(image);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
