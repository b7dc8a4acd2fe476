/*
 * Walks the source and then the destination folder and fills each side's catalogue with the rows
 * it finds. ScanFolders runs one SideScan per side over a shared FolderWalker, which each run
 * configures anew. Every step can give a folder row, a file row or both, and each row goes to the
 * catalogue first and then to the activity log. Status and caption go to the host along the way.
 */
#include "engine/folder_scan.h"

#include <fmt/format.h>

#include <ctime>
#include <string_view>
#include <unordered_set>

#include "engine/folder_walker.h"
#include "sync/file_operations.h"

namespace vantro {

namespace {

// The two keys are looked up in job_.Texts when a run starts, while HeadingName goes into the
// report as it stands.
struct SideTexts {
    std::string_view StatusKey;
    std::string_view LabelKey;
    std::string_view HeadingName;  // the report's own word for the side
    CaptionSide Side;
};

constexpr SideTexts kSourceTexts{"FrmMain.m_acMScanningMaster", "FrmMain.m_LBLMaster", "Master", CaptionSide::Source};
constexpr SideTexts kDestinationTexts{"FrmMain.m_acMScanningSlave", "FrmMain.m_LBLSlave", "Slave",
                                      CaptionSide::Destination};

enum class ScanHeader { Write, Skip };

// Files of one folder often share their second; the local-time conversion is the costly part.
class DateTexts {
public:
    // The reference points to text_, so it changes when a later call asks for another second.
    [[nodiscard]] const std::string& Text(std::time_t seconds) {
        if (!valid_ || seconds != seconds_) {
            text_ = FormatLocalDate(seconds);
            seconds_ = seconds;
            valid_ = true;
        }
        return text_;
    }

private:
    bool valid_ = false;
    std::time_t seconds_ = 0;
    std::string text_;
};

// Roots come with their trailing "/"; one without it would glue names to the folder's own name.
std::string AsRoot(const std::string& root) {
    // An empty root stays empty instead of turning into "/", which would name the whole file
    // system.
    return root.empty() || root.back() == '/' ? root : root + "/";
}

// An empty filter box means no filter, as the run start makes it.
std::string FilterOrAll(const std::string& filter) {
    return filter.empty() ? std::string("*") : filter;
}

// Scans one side, once. It keeps references to the root and the side's texts, so both must outlive
// it; the temporaries in ScanFolders end with their statement.
class SideScan {
public:
    SideScan(JobContext& job, const SideTexts& texts, const std::string& root, FolderCatalogue& catalogue)
        : job_(job), texts_(texts), shownRoot_(root), root_(AsRoot(root)), catalogue_(catalogue) {}

    void Run(FolderWalker& walker, ScanHeader header) {
        walker.Configure(
            ScanFilter{true, root_, FilterOrAll(job_.Settings.Name), FilterOrAll(job_.Settings.Extension)});
        WalkStep step;
        // The first step is taken before the headings are written, but a side with nothing to list
        // still gets its heading in the report.
        const bool listed = walker.WalkFirst(step);
        if (header == ScanHeader::Write)
            job_.Log.WriteLogEntry("\r\nResult of folder scan\r\n" + std::string(42, '-'), LogTarget::Activity);
        job_.Log.WriteLogEntry(fmt::format("\r\n{} folder ({}) contains:\r\n", texts_.HeadingName, shownRoot_),
                               LogTarget::Activity);
        if (!listed) return;

        statusPrefix_ = job_.Texts.Text(texts_.StatusKey) + ": ";
        captionPrefix_ = job_.Texts.Text(texts_.LabelKey) + ": ";
        captionSuffix_ = " " + job_.Texts.Text("FrmMain.m_acMItems");
        const bool emptyFolders = job_.Settings.EmptyFolders;
        bool statusShown = false;
        std::uint64_t shownFolder = 0;
        do {
            // The status names the folder; it is sent again only when the folder changes.
            if (!statusShown || walker.FolderChanges() != shownFolder) {
                statusShown = true;
                shownFolder = walker.FolderChanges();
                job_.Host.SetStatus(statusPrefix_ + walker.CurrentFolder());
            }
            // The walker can stay in one folder for several steps; insert reports true only the
            // first time, so the folder gets one row.
            if (emptyFolders && walker.IsCurrentFolderEmpty() && emptyFolders_.insert(walker.CurrentFolder()).second)
                AppendFolderRow(walker.CurrentFolder());
            // A step may come without a file, and then has only its folder to report.
            if (!step.Path.empty()) AppendFileRow(step);
        } while (walker.WalkNext(step) && !job_.State.Stopped());
    }

private:
    // The path must start with root_: with "/data/a/" the first 8 characters of "/data/a/b/c.txt"
    // go and "b/c.txt" is left. A path shorter than the root would make substr throw. The view
    // lives only as long as fullPath.
    [[nodiscard]] std::string_view Relative(const std::string& fullPath) const {
        return std::string_view(fullPath).substr(root_.size());
    }

    void AppendFolderRow(const std::string& folder) {
        const std::string_view relative = Relative(folder);
        catalogue_.AppendRow(relative, "0", kFolderDateText);
        WriteRowLine(relative, "0", kFolderDateText);
    }

    void AppendFileRow(const WalkStep& step) {
        const std::string_view relative = Relative(step.Path);
        const fmt::format_int size(step.Size);
        const std::string& date = dates_.Text(step.ModificationTime.tv_sec);
        const std::string_view sizeText(size.data(), size.size());
        // AppendRow returns the index of the new row, so index 4 shows as 5 items. Empty-folder
        // rows are in the same catalogue and count too.
        const std::size_t count = catalogue_.AppendRow(relative, sizeText, date) + 1;
        WriteRowLine(relative, sizeText, date);
        const fmt::format_int countText(count);
        // caption_ and line_ are members so that their memory is reused from row to row.
        caption_.assign(captionPrefix_).append(countText.data(), countText.size()).append(captionSuffix_);
        job_.Host.SetCaption(texts_.Side, caption_);
    }

    void WriteRowLine(std::string_view relative, std::string_view size, std::string_view date) {
        line_.assign(relative).append("\t").append(size).append("\t").append(date);
        job_.Log.WriteLogEntry(line_, LogTarget::Activity);
    }

    JobContext& job_;
    const SideTexts& texts_;
    const std::string& shownRoot_;  // as given, for the report
    const std::string root_;
    FolderCatalogue& catalogue_;
    // Folder paths are bytes and Linux tells "A/" from "a/": membership is exact.
    std::unordered_set<std::string> emptyFolders_;
    DateTexts dates_;
    std::string statusPrefix_;
    std::string captionPrefix_;
    std::string captionSuffix_;
    std::string caption_;
    std::string line_;
};

}  // namespace

// Both catalogues are emptied before the first walk, so a stop during the source scan cannot leave
// old destination rows beside new source rows.
void ScanFolders(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot) {
    job.Host.LockControls();
    job.Source.Clear();
    job.Destination.Clear();
    FolderWalker walker;
    SideScan(job, kSourceTexts, sourceRoot, job.Source).Run(walker, ScanHeader::Write);
    // The destination is scanned even after a stop; its first step still runs.
    SideScan(job, kDestinationTexts, destinationRoot, job.Destination).Run(walker, ScanHeader::Skip);
    // Takes the last folder name off the status, after a stop as well.
    job.Host.SetStatus("");
}

}  // namespace vantro
