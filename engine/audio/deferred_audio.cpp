// A backend that opens its sound device on a thread and keeps what is asked
// of it until then.
#include "engine/audio/deferred_audio.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// A pause or resume in the kept effect calls.
template <typename Call>
Call markerOf(typename Call::Kind kind) {
    // Only the kind is set, since deliver() reads no other field of a pause or resume.
    Call c;
    c.kind = kind;
    return c;
}

}  // namespace

// The opener runs on the new thread without the mutex, so calls made meanwhile are recorded
// instead of waiting for the device. An empty opener delivers null. The thread uses the other
// members at once, so they must be constructed before thread_.
DeferredAudio::DeferredAudio(Opener open)
    : thread_([this, open = std::move(open)] { deliver(open ? open() : nullptr); }) {}

DeferredAudio::~DeferredAudio() {
    // Waits for the opener to finish, however long it takes: the thread still uses this object's
    // members, and destroying a joinable std::thread ends the program.
    if (thread_.joinable()) thread_.join();
    // The opened backend closes its device here, on the owner's thread.
}

bool DeferredAudio::waitUntilOpen() {
    std::unique_lock lock(mutex_);
    // The condition covers a delivery that came before this wait as well as spurious wake-ups. An
    // opener that returned null ends the wait too, with false as the result.
    done_.wait(lock, [this] { return ready_; });
    return inner_ != nullptr;
}

AudioBackend* DeferredAudio::opened() {
    const std::scoped_lock lock(mutex_);
    // Null means either not open yet or failed to open; waitUntilOpen() tells them apart. The
    // backend stays owned by this object.
    return ready_ ? inner_.get() : nullptr;
}

// The kept state goes to the backend in the order a listener would have
// heard it: volumes first, then the music, then the effects.
void DeferredAudio::deliver(std::unique_ptr<AudioBackend> backend) {
    // Held for the whole replay, so a call from another thread waits and reaches the backend after
    // the kept ones.
    const std::scoped_lock lock(mutex_);
    inner_ = std::move(backend);
    if (inner_) {
        // A volume that was never set is not sent, which leaves the backend at its own default.
        if (musicVolume_) inner_->setMusicVolume(*musicVolume_);
        if (effectsVolume_) inner_->setEffectsVolume(*effectsVolume_);
        if (musicPath_) {
            inner_->playMusic(*musicPath_, musicLoop_);
            if (musicPaused_) inner_->pauseMusic();
        }
        // Replayed in the order they were made, since a pause has to follow the plays it applies
        // to.
        for (const EffectCall& c : effects_) {
            switch (c.kind) {
                case EffectCall::Play:
                    inner_->playEffect(c.id, c.path, c.loop, c.pitch, c.pan, c.gain);
                    break;
                case EffectCall::PauseAll:
                    inner_->pauseAllEffects();
                    break;
                case EffectCall::ResumeAll:
                    inner_->resumeAllEffects();
                    break;
            }
        }
    }
    musicPath_.reset();
    effects_.clear();
    effects_.shrink_to_fit();
    // From here on calls go straight to the backend, or are dropped when none opened; nothing is
    // recorded any more.
    ready_ = true;
    done_.notify_all();
}

void DeferredAudio::playMusic(const std::string& path, bool loop) {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->playMusic(path, loop);
        return;
    }
    // Only the latest music is kept, so a track replaced before the device opens is never heard.
    musicPath_ = path;
    musicLoop_ = loop;
    musicPaused_ = false;  // new music starts playing, as on a device
}

void DeferredAudio::pauseMusic() {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->pauseMusic();
        return;
    }
    // With no music waiting there is nothing to pause, and the request is dropped.
    if (musicPath_) musicPaused_ = true;
}

void DeferredAudio::resumeMusic() {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->resumeMusic();
        return;
    }
    musicPaused_ = false;
}

void DeferredAudio::stopMusic() {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->stopMusic();
        return;
    }
    // Forgetting the path is enough: deliver() then starts no music.
    musicPath_.reset();
    musicPaused_ = false;
}

void DeferredAudio::setMusicVolume(float v) {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->setMusicVolume(v);
        return;
    }
    musicVolume_ = v;
}

void DeferredAudio::playEffect(unsigned id, const std::string& path, bool loop, float pitch,
                               float pan, float gain) {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->playEffect(id, path, loop, pitch, pan, gain);
        return;
    }
    effects_.push_back(EffectCall{EffectCall::Play, id, path, loop, pitch, pan, gain});
    // Only plays count towards the limit; pause and resume markers do not.
    const auto plays = std::count_if(effects_.begin(), effects_.end(), [](const EffectCall& c) {
        return c.kind == EffectCall::Play;
    });
    if (static_cast<std::size_t>(plays) > kPendingEffects) {
        // Drops the oldest play. Each call adds one, so removing one restores the limit, and the
        // count above it means the search finds a play.
        effects_.erase(std::find_if(effects_.begin(), effects_.end(), [](const EffectCall& c) {
            return c.kind == EffectCall::Play;
        }));
    }
}

void DeferredAudio::stopEffect(unsigned id) {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->stopEffect(id);
        return;
    }
    // The effect has not started, so stopping it means never playing it. Markers stay, as they
    // apply to other effects too.
    std::erase_if(effects_,
                  [id](const EffectCall& c) { return c.kind == EffectCall::Play && c.id == id; });
}

void DeferredAudio::pauseAllEffects() {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->pauseAllEffects();
        return;
    }
    // Pauses in a row collapse into one, which lets a single resume undo them by removing the last
    // entry.
    if (effects_.empty() || effects_.back().kind != EffectCall::PauseAll)
        effects_.push_back(markerOf<EffectCall>(EffectCall::PauseAll));
}

void DeferredAudio::resumeAllEffects() {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->resumeAllEffects();
        return;
    }
    // A resume right after a pause undoes it; a resume of nothing paused is nothing.
    if (!effects_.empty() && effects_.back().kind == EffectCall::PauseAll) {
        // Play, pause, resume leaves just the play, which then starts normally on delivery.
        effects_.pop_back();
    } else if (std::any_of(effects_.begin(), effects_.end(),
                           [](const EffectCall& c) { return c.kind == EffectCall::PauseAll; }) &&
               effects_.back().kind != EffectCall::ResumeAll) {
        // Reached when something was added after the pause: play 1, pause, play 2, resume keeps
        // all four in order. Finding a pause first also guarantees that back() has an element to
        // read.
        effects_.push_back(markerOf<EffectCall>(EffectCall::ResumeAll));
    }
}

void DeferredAudio::setEffectsVolume(float v) {
    const std::scoped_lock lock(mutex_);
    if (ready_) {
        if (inner_) inner_->setEffectsVolume(v);
        return;
    }
    effectsVolume_ = v;
}

}  // namespace engine
