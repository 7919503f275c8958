/*
 * Runs a list of menu operations over many files, one forked process for each file that is
 * accepted. RunBatch parses the command line, checks the layer files and the output folder, has
 * PlanJobs pair inputs with outputs and hands the plan to RunJobs. RunJobs keeps a limited number
 * of children running; a child calls ProcessOneFile and leaves its failure text in the shared
 * Reasons memory, which the parent reads once the child has ended. A failed file is reported and
 * counted while the others go on.
 */
#include "batch/batch_mode.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "program/app_state.h"
#include "batch/command_line.h"
#include "batch/one_file.h"
#include "batch/progress_bar.h"

namespace {

// A batch leaves the user's settings and recent files alone: its processes look for their store
// below a path that can hold none, so every write fails quietly, as the program lets it.
constexpr const char* kNoSettingsStore = "/dev/null";

constexpr std::size_t kReasonBytes = 1024;

// Where a file's process leaves why it failed: memory the parent shares with every process.
struct Reasons {
    // One slot of kReasonBytes for each job, mapped before the first fork so that the children
    // inherit the same pages. A count of zero maps nothing and leaves ok() false.
    explicit Reasons(std::size_t count) : count_(count) {
        void* p = count ? mmap(nullptr, count * kReasonBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                        : MAP_FAILED;
        base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    ~Reasons() {
        if (base_) munmap(base_, count_ * kReasonBytes);
    }
    bool ok() const { return base_ != nullptr; }
    // Job i writes only to its own slot, so the children need no lock: slot 3 starts at byte 3072.
    // Text beyond 1023 bytes is cut to leave room for the terminator.
    void Set(std::size_t i, const std::string& reason) {
        std::snprintf(base_ + i * kReasonBytes, kReasonBytes, "%s", reason.c_str());
    }
    // Anonymous memory starts zeroed, so a slot that no child wrote reads as an empty string.
    std::string Get(std::size_t i) const { return std::string(base_ + i * kReasonBytes); }

private:
    std::size_t count_;
    char* base_;
};

struct Job {
    std::string input;
    std::string output;
    std::string refusal;  // why the file is not processed at all
};

// Tells files apart by device and inode, so two spellings of a path, or two hard links, count as
// one file.
struct Identity {
    dev_t device;
    ino_t inode;
    // Gives the ordering that std::set needs.
    auto operator<=>(const Identity&) const = default;
};

void PrintHelp() {
    std::printf(
        "使い方:\n"
        "  lumatrove [ファイル]                    画像を開いてウィンドウで編集する\n"
        "  lumatrove --apply 操作,... -o フォルダ ファイル...\n"
        "                                          操作をした結果をフォルダに同じ名前で保存する\n"
        "  lumatrove --apply 操作,... --in-place ファイル...\n"
        "                                          操作をした結果で元のファイルを置き換える\n"
        "\n"
        "操作はメニューと同じもので、画像全体に左から順に行います:\n");
    // The list comes from the table of operations, so the help follows it when an operation is
    // added.
    for (const OperationName& op : OperationNames()) std::printf("  %-12s %s\n", op.name, op.what);
    std::printf(
        "\n"
        "オプション:\n"
        "  -o, --output フォルダ   結果を保存するフォルダ (なければ作る)。入力を上書きすることはない\n"
        "  --in-place             元のファイルを置き換える (書き終えてから入れ替える)\n"
        "  -j, --jobs N           同時に処理するファイルの数 (既定はコアの数)\n"
        "  -h, --help             この説明\n"
        "\n"
        "ファイルはコアごとに一つずつ処理します。失敗したファイルは理由とともに標準エラーに示し、\n"
        "ほかのファイルは続けます。終了コードは、すべて成功なら 0、失敗があれば 1、\n"
        "コマンドラインの誤りは 2 です。\n");
}

// The affinity mask counts just the cores this process may use, for example 2 when it is bound to
// 2 of 8. The number of cores online serves when the mask cannot be read, and 1 when that fails
// too.
int CoreCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::string Reason(int error) { return std::strerror(error); }

// The program keeps a file's path in a buffer of kPathBytes, its end included.
bool FitsThePathBuffer(const std::string& path) { return path.size() < static_cast<std::size_t>(kPathBytes); }
const char kPathTooLong[] = "パスが長すぎます (255 バイトまで)";

// Each input with its output, or why it is not processed: outputs never overwrite an input,
// nor one another.
std::vector<Job> PlanJobs(const BatchOptions& options) {
    // Filled in both modes, as the second loop needs it too. For that reason the insert stands to
    // the left of the in-place test below, where && cannot skip it.
    std::set<Identity> inputs;
    std::vector<Job> jobs;
    for (const std::string& file : options.files) {
        // The output starts out as the input itself, which is what the in-place mode keeps.
        Job job{file, file, {}};
        struct stat st {};
        if (!FitsThePathBuffer(file))
            job.refusal = kPathTooLong;
        else if (stat(file.c_str(), &st) != 0)
            job.refusal = Reason(errno);
        else if (!S_ISREG(st.st_mode))
            job.refusal = "普通のファイルではありません";
        else if (!inputs.insert({st.st_dev, st.st_ino}).second && options.inPlace)
            job.refusal = "同じファイルがすでに指定されています";
        jobs.push_back(std::move(job));
    }
    if (options.inPlace) return jobs;
    // A second pass, because an output may clash with an input named later. With -o out, the files
    // a/x.bmp and out/x.bmp clash on the first job, which the first pass could not have known yet.
    std::set<std::string> outputs;
    for (Job& job : jobs) {
        job.output = (std::filesystem::path(options.outputFolder) / std::filesystem::path(job.input).filename()).string();
        // A refused job writes nothing, so it does not claim its output name.
        if (!job.refusal.empty()) continue;
        struct stat st {};
        // With -o out, a/p.bmp and b/p.bmp both lead to out/p.bmp: the first keeps the name and
        // the second is refused.
        if (!outputs.insert(job.output).second)
            job.refusal = "出力先 " + job.output + " には、同じ名前の別の入力が保存されます";
        else if (stat(job.output.c_str(), &st) == 0 && inputs.count({st.st_dev, st.st_ino}))
            job.refusal = "出力先 " + job.output + " は入力のファイルです (置き換えるには --in-place)";
    }
    return jobs;
}

// The output folder, made when it is missing; false with *error.
bool PrepareOutputFolder(const std::string& folder, std::string* error) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    // Makes one level only, so a missing parent folder is an error. If the name belongs to a file,
    // mkdir fails as well and its errno becomes the reason.
    if (mkdir(folder.c_str(), 0777) == 0) return true;
    *error = "出力フォルダ " + folder + " を使えません: " + Reason(errno);
    return false;
}

// The layer dialog takes only a file that exists; false with *error naming one that does not.
bool LayerFilesExist(const BatchOptions& options, std::string* error) {
    // Checked once before any work starts, so a mistyped layer name ends the batch instead of
    // failing in file after file.
    for (const OperationStep& step : options.steps) {
        if (step.layerPath.empty()) continue;
        if (!FitsThePathBuffer(step.layerPath)) {
            *error = "重ねる画像 " + step.layerPath + ": " + kPathTooLong;
            return false;
        }
        struct stat st {};
        const bool found = stat(step.layerPath.c_str(), &st) == 0;
        if (found && S_ISREG(st.st_mode)) continue;
        *error = "重ねる画像 " + step.layerPath + " を開けません: " + (found ? "普通のファイルではありません" : Reason(errno));
        return false;
    }
    return true;
}

// A child ended by a signal may have left no text, so the signal number is told instead. An empty
// reason from a child that exited gets a general message.
std::string ExitReason(int status, const std::string& reason) {
    if (WIFSIGNALED(status)) return "処理中に終了しました (シグナル " + std::to_string(WTERMSIG(status)) + ")";
    return reason.empty() ? "失敗しました" : reason;
}

// Alternates between filling the free places with new children and waiting for one to end. With 2
// workers and 5 files, jobs 0 and 1 start together, and job 2 starts when either of them ends. A
// job adds one to done when it is refused, cannot be forked or is collected.
int RunJobs(const BatchOptions& options, const std::vector<Job>& jobs) {
    Reasons reasons(jobs.size());
    if (!reasons.ok()) {
        std::fprintf(stderr, "lumatrove: %s\n", Reason(errno).c_str());
        return 1;
    }
    const std::size_t workers = static_cast<std::size_t>(options.jobs ? options.jobs : CoreCount());
    ProgressBar bar(static_cast<int>(jobs.size()));
    int done = 0, failed = 0;
    auto report = [&](std::size_t i, const std::string& reason) {
        bar.Say("lumatrove: " + jobs[i].input + ": " + reason);
        ++failed;
    };
    // Leads from the process id that waitpid returns back to the job's index.
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (running.size() < workers && next < jobs.size()) {
            const std::size_t i = next++;
            if (!jobs[i].refusal.empty()) {
                report(i, jobs[i].refusal);
                bar.Done(++done);
                continue;
            }
            // Empties the stdio buffers, since the child gets a copy of them and could print
            // pending text a second time.
            std::fflush(nullptr);
            const pid_t pid = fork();
            // The child has its own copy of the App record, so no file sees the state another one
            // left behind.
            if (pid == 0) {
                // Set in the child alone and before the program starts there, so the parent's
                // environment stays as it was.
                setenv("XDG_CONFIG_HOME", kNoSettingsStore, 1);
                const std::string reason = ProcessOneFile(jobs[i].input, options.steps, jobs[i].output);
                reasons.Set(i, reason);
                // Leaves without running the destructors and exit handlers copied from the parent.
                _exit(reason.empty() ? 0 : 1);
            }
            if (pid < 0) {
                report(i, Reason(errno));
                bar.Done(++done);
                continue;
            }
            running[pid] = i;
        }
        // If the last jobs were all refused or could not be forked, there is no child to wait for.
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            // A signal interrupted the wait; the children are still there, so it is tried again.
            if (errno == EINTR) continue;
            break;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const std::size_t i = it->second;
        running.erase(it);
        // The child has ended by now, so its slot is no longer being written.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report(i, ExitReason(status, reasons.Get(i)));
        bar.Done(++done);
    }
    bar.Finish();
    return failed ? 1 : 0;
}

}  // namespace

bool IsBatchCommandLine(int argc, char** argv) { return NamesBatchMode(std::vector<std::string>(argv + 1, argv + argc)); }

int RunBatch(int argc, char** argv) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "lumatrove: %s\n使い方は lumatrove --help で表示します。\n", error.c_str());
        return 2;
    }
    if (options.help) {
        PrintHelp();
        return 0;
    }
    // The layer files come first, so a wrong layer name does not leave a new output folder behind.
    // In-place runs skip the folder.
    if (!LayerFilesExist(options, &error) || (!options.inPlace && !PrepareOutputFolder(options.outputFolder, &error))) {
        std::fprintf(stderr, "lumatrove: %s\n", error.c_str());
        return 2;
    }
    return RunJobs(options, PlanJobs(options));
}
