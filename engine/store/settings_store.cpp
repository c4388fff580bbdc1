// The settings store: an in-memory map of integers with a crash-safe flush to
// "settings.xml" in the data folder.
#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

constexpr const char* kFileName = "settings.xml";
constexpr const char* kCorruptSuffix = ".corrupt";
constexpr const char* kTempSuffix = ".tmp";

// Parses a whole attribute as a decimal int; false for anything else.
bool parseInt(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    auto res = std::from_chars(text, end, out);
    return res.ec == std::errc() && res.ptr == end && res.ptr != text;
}

// Writes all of `data` to `fd`, retrying short writes.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SettingsStore* SettingsStore::instance() {
    static SettingsStore store;
    return &store;
}

// Creates the folder, then loads the file. A missing file is a first run; an
// unreadable or invalid one is moved aside and the store starts empty.
void SettingsStore::open(const std::string& folder) {
    values_.clear();
    folder_ = folder;
    path_ = (std::filesystem::path(folder) / kFileName).string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) log("settings: cannot create data folder %s: %s", folder.c_str(), ec.message().c_str());

    if (!std::filesystem::exists(path_, ec)) return;
    std::optional<std::string> text = readFile(path_);
    std::map<std::string, int> loaded;
    if (text && parse(*text, loaded)) {
        values_ = std::move(loaded);
        return;
    }
    const std::string aside = path_ + kCorruptSuffix;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        log("settings: %s is corrupt or unreadable; using defaults (could not keep it as %s: %s)",
            path_.c_str(), aside.c_str(), ec.message().c_str());
    } else {
        log("settings: %s is corrupt or unreadable; using defaults (kept as %s)", path_.c_str(),
            aside.c_str());
    }
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    values_[key] = value;
    trace::emit(
        "store",
        {{"op", trace::str("set")}, {"key", trace::str(key)}, {"value", trace::num(value)}});
}

// Temp file beside the store file, fsync, rename over, fsync the folder.
bool SettingsStore::flush() {
    trace::emit("store", {{"op", trace::str("flush")}});
    if (path_.empty()) {
        log("settings: flush before the store was opened; values kept in memory only");
        return false;
    }
    const std::string temp = path_ + kTempSuffix;
    const std::string data = serialize(values_);
    const auto fail = [&](const char* step) {
        const std::string reason = std::strerror(errno);
        log("settings: cannot write %s (%s: %s); values kept in memory", path_.c_str(), step,
            reason.c_str());
        ::unlink(temp.c_str());
        return false;
    };

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open");
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("write");
    }
    if (::close(fd) != 0) return fail("close");
    if (::rename(temp.c_str(), path_.c_str()) != 0) return fail("rename");
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // the rename is durable once the folder is synced
        ::close(dir);
    }
    return true;
}

// Accepts only <settings> holding <int key=".." value=".."/> elements.
bool SettingsStore::parse(const std::string& text, std::map<std::string, int>& out) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return false;
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "settings") != 0) return false;
    std::map<std::string, int> values;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        if (std::strcmp(n.name(), "int") != 0) return false;
        pugi::xml_attribute key = n.attribute("key");
        pugi::xml_attribute value = n.attribute("value");
        int v = 0;
        if (!key || !value || !parseInt(value.value(), v)) return false;
        values[key.value()] = v;
    }
    out = std::move(values);
    return true;
}

std::string SettingsStore::serialize(const std::map<std::string, int>& values) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("settings");
    for (const auto& [key, value] : values) {
        pugi::xml_node n = root.append_child("int");
        n.append_attribute("key") = key.c_str();
        n.append_attribute("value") = value;
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

void SettingsStore::reset() {
    folder_.clear();
    path_.clear();
    values_.clear();
}

}  // namespace engine
