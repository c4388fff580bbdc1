// engine/backend/sdl/image_prefetch.h - image files read once, decoded early.
//
// While keeping is on, the bytes that the size lookup read from an image file
// (when a sprite is created) are kept, so that the texture is decoded from
// them and the file is opened once. decodeKeptImages() decodes everything
// kept on a few threads (the window does that for the first scene while the
// renderer is being created); the texture cache then only uploads, and the
// window's thread may upload each image as soon as its decode is done
// (uploadDecodedImages). Promises:
// - takeImage() hands each decoded image out once; the caller frees it.
// - Nothing is kept while keeping is off (headless runs keep nothing).
// - dropKeptImages() frees whatever no texture took (the renderer calls it
//   when a scene change has settled), so memory does not pile up.
// Safe to call from any thread.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <string>

namespace engine::sdl {

void keepImageBytes(bool on);
// Decodes every kept, not yet decoded image on up to `threads` threads and
// returns when all are done. Returns how many were decoded.
std::size_t decodeKeptImages(int threads);
// The decoded image of `file`: decoded earlier, or decoded now from the kept
// bytes. Null when nothing of it was kept (the caller loads the file) or its
// bytes do not decode.
SDL_Surface* takeImage(const std::string& file);
// Frees every kept image and its bytes.
void dropKeptImages();
// Hands each image decoded so far to `upload` (which takes it over), and
// repeats as decodes finish, until `decodingDone` is true and nothing
// decoded is left. Runs on the thread that owns the renderer while
// decodeKeptImages runs on others. Returns how many it handed out.
std::size_t uploadDecodedImages(const std::function<void(const std::string&, SDL_Surface*)>& upload,
                                const std::function<bool()>& decodingDone);
// How many images are kept (bytes or decoded), for tests.
std::size_t keptImageCount();

}  // namespace engine::sdl
