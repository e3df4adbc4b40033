// The finished message in the BBS's colours (colours_hand_back.h).
#include "noderunner/colours_hand_back.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/own_files.h"

namespace node {

namespace {

struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Sets the reason and gives false, so that a caller can report and return in one statement.
bool failed(std::string& why_not, const std::filesystem::path& file, const char* what) {
    why_not = file.string() + ": " + what;
    return false;
}

}  // namespace

bool say_appended_part_in(colours::Language language, const std::filesystem::path& finished,
                          std::uintmax_t callers_text_size, std::string& why_not) {
    // Returns before the file is looked at, so even a missing one gives true here.
    if (language == colours::Language::ctrl_a) return true;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(finished, error);
    // A smaller size must stop here: the unsigned subtractions below would wrap round to a huge
    // count.
    if (error || size < callers_text_size) return failed(why_not, finished, "is shorter than the caller's text");
    // Checked before the buffer is allocated; exactly 1048576 appended bytes still pass, one more
    // is refused.
    if (size - callers_text_size > longest_appended_part) {
        return failed(why_not, finished, "has more appended to the caller's text than signatures and a tagline");
    }
    // The caller's text stays where it lies; only the part after it is
    // read, said anew and written in its place.
    std::string appended(size - callers_text_size, '\0');
    {
        // The inner block closes the reader before the file is cut and reopened.
        File in(platform::open_regular_for_reading(finished.string()));
        if (!in || !platform::seek_to(in.get(), callers_text_size) ||
            std::fread(appended.data(), 1, appended.size(), in.get()) != appended.size()) {
            return failed(why_not, finished, "cannot be read");
        }
    }
    const std::string said = colours::translated(appended, language);
    // Cut only once the old part is held in memory; the append below then starts right at
    // callers_text_size.
    std::filesystem::resize_file(finished, callers_text_size, error);
    if (error) return failed(why_not, finished, "cannot be written");
    File out(platform::open_regular_for_writing(finished.string(), true));
    if (!out || std::fwrite(said.data(), 1, said.size(), out.get()) != said.size() || std::fflush(out.get()) != 0) {
        return failed(why_not, finished, "cannot be written");
    }
    // release() keeps Closer from closing the file a second time, and lets the result of fclose
    // count.
    return std::fclose(out.release()) == 0 || failed(why_not, finished, "cannot be written");
}

}  // namespace node
