/*
 * Reads the batch options and decides whether the arguments ask for batch mode at all.
 * NamesBatchMode only looks for the deciding options, while ParseBatchCommandLine goes through the
 * list once, left to right, and checks the combination at the end. On failure it returns false
 * with a message, and the options may be partly filled.
 */
#include "batch/command_line.h"

#include <charconv>

namespace {

// A long option alone or with its value after "=".
bool IsLong(const std::string& a, const std::string& name) { return a == name || a.starts_with(name + "="); }
bool IsApply(const std::string& a) { return IsLong(a, "--apply"); }
bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

bool NamesBatchMode(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
        // What follows is a file name even if it looks like an option, so the search ends here.
        if (a == "--") return false;
        if (IsApply(a) || IsHelp(a)) return true;
    }
    return false;
}

bool ParseBatchCommandLine(const std::vector<std::string>& arguments, BatchOptions* options, std::string* error) {
    *options = BatchOptions{};
    bool applied = false, outputGiven = false, filesOnly = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // An empty argument and a lone dash count as file names too, and after "--" everything
        // does.
        if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
            options->files.push_back(a);
            continue;
        }
        // An option's value: the next argument, or what follows "=" in the same one.
        auto value = [&](const char* name, std::string* into) {
            const std::string prefix = std::string(name) + "=";
            if (a.starts_with(prefix)) {
                *into = a.substr(prefix.size());
                return true;
            }
            // The next argument is taken whatever it looks like: "-o --in-place" names a folder
            // called --in-place. Taking it moves i forward, so the loop does not read it again as
            // an option.
            if (i + 1 >= arguments.size()) {
                *error = std::string(name) + " の後に値がありません";
                return false;
            }
            *into = arguments[++i];
            return true;
        };
        std::string text;
        if (a == "--") {
            filesOnly = true;
        } else if (IsHelp(a)) {
            options->help = true;
        } else if (IsApply(a)) {
            if (applied) {
                *error = "--apply は一度だけ指定できます";
                return false;
            }
            // The operations are parsed only once a value was found.
            if (!value("--apply", &text) || !ParseOperations(text, &options->steps, error)) return false;
            applied = true;
        } else if (a == "-o" || IsLong(a, "--output")) {
            if (outputGiven) {
                *error = "出力フォルダは一つだけ指定できます";
                return false;
            }
            if (!value(a == "-o" ? "-o" : "--output", &options->outputFolder)) return false;
            if (options->outputFolder.empty()) {
                *error = "出力フォルダの名前が空です";
                return false;
            }
            outputGiven = true;
        } else if (a == "--in-place") {
            options->inPlace = true;
        } else if (a == "-j" || IsLong(a, "--jobs")) {
            if (!value(a == "-j" ? "-j" : "--jobs", &text)) return false;
            auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), options->jobs);
            // The number must use up the whole text: "4x" stops at the x and is refused, as are
            // "0", an empty value and one too large for an int.
            if (failure != std::errc() || end != text.data() + text.size() || options->jobs < 1) {
                *error = "同時に処理する数は 1 以上の整数です: " + text;
                return false;
            }
        } else {
            *error = "知らないオプションです: " + a;
            return false;
        }
    }
    // Help needs none of the options required below, but a bad option anywhere in the list has
    // already failed by now.
    if (options->help) return true;
    if (!applied) {
        *error = "--apply で操作を指定してください";
        return false;
    }
    // Exactly one destination is needed, so equal flags are wrong: both true means two
    // destinations, both false means none.
    if (outputGiven == options->inPlace) {
        *error = outputGiven ? "-o と --in-place は一緒に使えません"
                             : "-o で出力フォルダを指定するか、--in-place で元のファイルに上書きしてください";
        return false;
    }
    if (options->files.empty()) {
        *error = "処理するファイルがありません";
        return false;
    }
    return true;
}
