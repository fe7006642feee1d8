// SPDX-License-Identifier: MIT
#include "cli/argument_order.h"

namespace dds::cli {

// Sorts a command line for an option parser: options and their values first, then a "--", then the
// positional arguments. isNegativeNumber looks only at the first two characters, and optionsFirst
// asks it so that "-25" stays a positional argument.
bool isNegativeNumber(std::string_view argument) {
    if (argument.size() < 2 || argument.front() != '-')
        return false;
    const char next = argument[1];
    return (next >= '0' && next <= '9') || next == '.';
}

std::vector<std::string> optionsFirst(const std::vector<std::string> &arguments,
                                      const std::function<bool(std::string_view)> &takesValue) {
    std::vector<std::string> options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--") {
            positional.insert(positional.end(), arguments.begin() + static_cast<long>(i) + 1,
                              arguments.end());
            break;
        }
        if (argument.size() < 2 || argument.front() != '-' || isNegativeNumber(argument)) {
            positional.push_back(argument);
            continue;
        }
        options.push_back(argument);
        std::string_view name = argument;
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        if (name.find('=') != std::string_view::npos)
            continue; // --name=value
        // The next argument is taken as the value even if it starts with '-'. If "power" takes a
        // value, {"5", "--power", "-10dBm"} becomes {"--power", "-10dBm", "--", "5"}.
        if (takesValue(name) && i + 1 < arguments.size())
            options.push_back(arguments[++i]);
    }
    options.push_back("--");
    options.insert(options.end(), positional.begin(), positional.end());
    return options;
}

} // namespace dds::cli
