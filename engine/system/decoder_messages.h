// engine/system/decoder_messages.h - what image and sound decoders print.
//
// libpng and libmpg123 print their own complaints about a damaged file on
// standard error ("libpng error: bad adaptive filter value", "[src/libmpg123/
// parse.c:...] error: ..."), without saying which file, and over and over
// when a file is decoded again. Once routeDecoderMessagesToTrace() has run,
// standard error is a stream that passes every line through unchanged
// except those: each becomes a "log" event in the trace, as it is (the
// reader's own line about the file follows it there), and the first one of
// each file prints one line on the real standard error naming the file.
//
// With a C library whose stderr cannot be replaced (the browser build's),
// routing does nothing and the messages stay where they were.
//
// The file being decoded is the one a DecodingFile names on the thread that
// prints; messages from a thread that names none (a sound streaming on the
// mixer's thread) go to the file of setStreamingFile().
#pragma once

#include <string>

namespace engine {

void routeDecoderMessagesToTrace();

// Names the file that this thread decodes while the object lives.
class DecodingFile {
public:
    explicit DecodingFile(const std::string& file);
    ~DecodingFile();
    DecodingFile(const DecodingFile&) = delete;
    DecodingFile& operator=(const DecodingFile&) = delete;

private:
    std::string previous_;
};

// The file that streams from now on (the background music), or "".
void setStreamingFile(const std::string& file);

}  // namespace engine
