// orvinst: the installer. Run once in the installation directory, it asks
// for the signature directory, the BBS directory and whether SyncEdit is
// registered; it has the signature directory made and writes orvand.cfg,
// install.bat and orvwrap.bat. Every answer is used as it was typed, but for
// a directory that the command interpreter would misread (or, on Win32, one
// too long for its commands), which is refused and asked for again (frame.h).
#include <string>

#include "common/chain.h"
#include "common/text_file.h"
#include "installer/answers.h"
#include "installer/batch_files.h"
#include "installer/frame.h"
#include "platform/console.h"

using platform::clear_screen;
using platform::place_cursor;
using platform::print_line;

namespace {

std::string signature_directory_making(const std::string& signature_directory) { return "mkdir " + signature_directory; }

// The longest command of the BBS directory: install.bat's lines are shorter.
std::string older_wrapper_removal(const std::string& bbs_directory) {
    return "del " + bbs_directory + "\\exec\\" + std::string(chain::wrapper_file);
}

}  // namespace

int main() {
    start_installer();

    // Screen 1: the signature directory.
    clear_screen();
    platform::set_foreground(3);
    print_line("Please complete the following questions...");
    print_line("When the computer asks you for a directory name, do not use '\\' at the end!");
    std::string ready = ask("Ready to proceed? ");
    if (means_no(ready)) end_installer();

    print_line("What directory do you wish to have all user signatures in?");
    print_line(" This directory is where the users will be uploading their personally made ");
    print_line(" signatures. It is STRONGLY suggested that this is an empty directory! If the");
    print_line(" directory you input does not exist, ORVD (Orvandel) will");
    print_line(" automatically create it.");
    print_line("");
    print_line("Remember! When you enter the directory name, do not make it end in an '\\'!");
    print_line(" An example of the proper syntax is:  C:\\USERSIGS");
    print_line("");
    std::string signature_directory = ask_for_directory("Enter the user directory name now: ", signature_directory_making);
    run_command(signature_directory_making(signature_directory));

    // Screen 2: the BBS directory.
    clear_screen();
    print_line("Now, I need the directory for Synchronet. Remember, I am just asking you for the");
    print_line("directory...nothing more. Also keep in mind not to use the '\\'!");
    print_line("Here is an example of what you should enter:  C:\\SBBS");
    print_line("");
    std::string bbs_directory = ask_for_directory("Enter directory now: ", older_wrapper_removal);
    run_command(older_wrapper_removal(bbs_directory));

    // Screen 3: the editor.
    clear_screen();
    print_line("Do you have the program SyncEdit? If so, is it registered (answer 'N' to the");
    print_line("following question if you do not have SyncEdit at all.");
    print_line("");
    std::string editor_answer = ask("Do you have SyncEdit registered? ");
    print_line("Storing information to configuration file..");
    run_command("del " + std::string(chain::configuration_file));

    // Screen 4: the configuration file, two dots on the progress row per step.
    clear_screen();
    print_line("Storing information to configuration file..");
    place_cursor(1, 44);
    print_line("..");
    TextOutput& configuration = open_for_appending(chain::configuration_file.data());
    int column = 46;
    for (std::string_view line : chain::configuration_text(signature_directory, bbs_directory)) {
        place_cursor(1, column);
        print_line("..");
        write_line(configuration, line);
        column += 2;
    }
    place_cursor(1, column);
    print_line("Done!");

    // The install script goes after whatever an earlier run left in it.
    TextOutput& install_script = open_for_appending("install.bat");
    for (const std::string& line : install_script_lines(bbs_directory, editor_answer))
        write_line(install_script, line);
    platform::wait_for_key_or_seconds(2);

    // The wrapper replaces every older one.
    run_command(older_wrapper_removal(bbs_directory));
    run_command("del " + std::string(chain::wrapper_file));
    clear_screen();
    TextOutput& wrapper = open_for_appending(chain::wrapper_file.data());
    for (std::string_view line : chain::wrapper_lines) write_line(wrapper, line);

    end_installer();
}
