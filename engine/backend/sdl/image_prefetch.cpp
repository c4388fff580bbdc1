// Kept image bytes and images decoded ahead of their upload.
#include "engine/backend/sdl/image_prefetch.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/sdl/texture_cache.h"
#include "engine/system/decoder_messages.h"
#include "engine/system/file_utils.h"

namespace engine::sdl {

namespace {

struct Kept {
    std::string bytes;               // the file, until it is decoded
    SDL_Surface* surface = nullptr;  // the decoded image, until it is taken
};

std::mutex& keptMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// Told under keptMutex() whenever a decode finishes.
std::condition_variable& decodedSignal() {
    static auto* cv = new std::condition_variable;
    return *cv;
}
// Names of images decoded and not yet taken, in the order they finished.
std::vector<std::string>& decodedNames() {
    static auto* names = new std::vector<std::string>;
    return *names;
}
std::unordered_map<std::string, Kept>& kept() {
    static auto* map = new std::unordered_map<std::string, Kept>;
    return *map;
}

// Three bytes a pixel is no texture format: the upload would first widen the
// image to four, on the thread that draws. It is widened here, to the format
// the upload would pick for an image without alpha, so that the pixels go up
// as they are. Anything else is left to the upload.
SDL_Surface* widenForUpload(SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    if ((format != SDL_PIXELFORMAT_RGB24 && format != SDL_PIXELFORMAT_BGR24) ||
        SDL_HasColorKey(surface))
        return surface;
    SDL_Surface* wide = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    if (!wide) return surface;
    SDL_FreeSurface(surface);
    return wide;
}

SDL_Surface* decode(const std::string& file, const std::string& bytes) {
    const engine::DecodingFile decoding(file);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    return surface ? widenForUpload(surface) : nullptr;
}

void observe(const std::string& name, std::string&& bytes) {
    std::lock_guard<std::mutex> lock(keptMutex());
    Kept& k = kept()[name];
    if (!k.surface) k.bytes = std::move(bytes);
}

}  // namespace

void keepImageBytes(bool on) {
    engine::setImageBytesObserver(on ? &observe : nullptr);
}

std::size_t decodeKeptImages(int threads) {
    // Take the work out under the lock, decode without it.
    std::vector<std::pair<std::string, std::string>> work;
    {
        std::lock_guard<std::mutex> lock(keptMutex());
        for (auto& [name, k] : kept()) {
            if (!k.surface && !k.bytes.empty()) work.emplace_back(name, std::move(k.bytes));
        }
    }
    if (work.empty()) return 0;
    initImageDecoders();  // the image decoders load once, before any thread uses them
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> decoded{0};
    // Each image is published as soon as it is decoded, so that it can be
    // uploaded while the others still decode.
    const auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < work.size();) {
            SDL_Surface* surface = decode(work[i].first, work[i].second);
            std::lock_guard<std::mutex> lock(keptMutex());
            auto it = kept().find(work[i].first);
            if (it == kept().end() || it->second.surface) {
                if (surface) SDL_FreeSurface(surface);  // dropped or decoded meanwhile
                continue;
            }
            if (surface) {
                it->second.surface = surface;
                decodedNames().push_back(work[i].first);
                ++decoded;
            } else {
                kept().erase(it);  // undecodable: the texture cache reports it
            }
            decodedSignal().notify_all();
        }
    };
    const int n = std::clamp(threads, 1, static_cast<int>(work.size()));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t) {
        pool.emplace_back([&run] {
            run();
            SDL_TLSCleanup();  // SDL keeps a thread's error text until told
        });
    }
    run();
    for (std::thread& t : pool) t.join();
    {
        std::lock_guard<std::mutex> lock(keptMutex());
        decodedSignal().notify_all();
    }
    return decoded.load();
}

SDL_Surface* takeImage(const std::string& file) {
    Kept k;
    {
        std::lock_guard<std::mutex> lock(keptMutex());
        auto it = kept().find(file);
        if (it == kept().end()) return nullptr;
        k = std::move(it->second);
        kept().erase(it);
    }
    if (k.surface) return k.surface;
    return k.bytes.empty() ? nullptr : decode(file, k.bytes);
}

std::size_t uploadDecodedImages(const std::function<void(const std::string&, SDL_Surface*)>& upload,
                                const std::function<bool()>& decodingDone) {
    std::size_t handed = 0;
    for (;;) {
        std::vector<std::pair<std::string, SDL_Surface*>> ready;
        bool done = false;
        {
            std::unique_lock<std::mutex> lock(keptMutex());
            // A short wait at most: the flag that says decoding is done is
            // set outside this lock.
            if (decodedNames().empty() && !(done = decodingDone()))
                decodedSignal().wait_for(lock, std::chrono::milliseconds(2));
            for (const std::string& name : decodedNames()) {
                auto it = kept().find(name);
                if (it == kept().end() || !it->second.surface) continue;  // taken meanwhile
                ready.emplace_back(name, it->second.surface);
                kept().erase(it);
            }
            decodedNames().clear();
        }
        for (auto& [name, surface] : ready) upload(name, surface);
        handed += ready.size();
        if (ready.empty() && (done || decodingDone())) {
            std::lock_guard<std::mutex> lock(keptMutex());
            if (decodedNames().empty()) return handed;
        }
    }
}

void dropKeptImages() {
    std::lock_guard<std::mutex> lock(keptMutex());
    decodedNames().clear();
    for (auto& [name, k] : kept()) {
        if (k.surface) SDL_FreeSurface(k.surface);
    }
    kept().clear();
}

std::size_t keptImageCount() {
    std::lock_guard<std::mutex> lock(keptMutex());
    return kept().size();
}

}  // namespace engine::sdl
