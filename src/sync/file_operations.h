#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/result.h"
#include "fs/entry_info.h"
#include "fs/local_date.h"
#include "fs/program_paths.h"
#include "fs/temporary_name.h"
#include "fs/tree_access.h"
#include "sync/layer_names.h"

// The file operations of a run, and deleting by path for callers outside a run (the logs' own files).
// They never print or log: each reports success or the OsError as a value and the caller decides.
// Symbolic links are entries of their own and are never followed.
namespace vantro::sync {

// Set to true from another thread to abandon a copy in progress. It is looked at between chunks
// (at most 8 MiB apart), so a copy of a single chunk completes.
using CancelFlag = std::atomic<bool>;

enum class WriteProtection { Respect, Ignore };

struct EntryPlace;
class AttributeRefusals;

// Yes writes a copy to its device before its rename, so a power cut cannot leave the destination
// replaced by a copy whose content never arrived.
enum class FlushBeforeRename { No, Yes };

// NewName: nothing stood at the destination's name when it was looked at, and the copy fails with
// EEXIST rather than replace an entry that took the name since. Replacement: the copy replaces
// whatever is there, atomically.
enum class Placement { NewName, Replacement };

// What a copy carries besides content, permission bits, owner and times: with Xattrs, the source's
// extended attributes and ACLs that the mirror keeps (MirroredAttribute), set on the temporary copy
// after its owner and bits, so a capability survives, and before it takes the name.
enum class CarriedExtras { None, Xattrs };

// The operations on entries reached through held folders, as runs use them: nothing is looked up by
// path. An owner, permission bits or times the destination's file system refuses (see
// IsAttributeRefusal) leave the copy good; the refusal is noted in refusals when given.
//
// SystemCopy, the default copy: content with its holes (copy_file_range, read/write fallback),
// permission bits and times (and, run as root, owner and group); a link is copied as a link. Written
// beside the target under a temporary name and renamed into place only when complete; on failure or
// cancel (ECANCELED) the previous destination is left as it was, and a link or a file at the
// destination is replaced, never written through. Folders (EISDIR) and special files (EOPNOTSUPP) are
// refused without being opened. OwnCopy, the program's own copy in blocks of readSize bytes (below 1
// means 20480), holes kept; the source's permission bits as SystemCopy keeps them, times set
// afterwards. Same temporary-file rule, links and refusals as SystemCopy.
[[nodiscard]] Status SystemCopy(const EntryPlace& source, const EntryPlace& destination,
                                const CancelFlag* cancel = nullptr, AttributeRefusals* refusals = nullptr,
                                FlushBeforeRename flush = FlushBeforeRename::No,
                                Placement placement = Placement::Replacement,
                                CarriedExtras extras = CarriedExtras::None);
[[nodiscard]] Status OwnCopy(int readSize, const EntryPlace& source, const EntryPlace& destination,
                             const CancelFlag* cancel = nullptr, AttributeRefusals* refusals = nullptr,
                             FlushBeforeRename flush = FlushBeforeRename::No,
                             Placement placement = Placement::Replacement, CarriedExtras extras = CarriedExtras::None);
// A test seam: called on the copying thread at two moments of a file's copy, with the destination's
// shown path: once its content is written (the source still open, not yet looked at again), and just
// before the finished copy takes the destination's name.
enum class CopyMoment { ContentWritten, BeforeNaming };
using CopyMomentHook = void (*)(CopyMoment moment, std::string_view destination);
void SetCopyMomentHook(CopyMomentHook hook);
void CallCopyMomentHook(CopyMoment moment, std::string_view destination);

// Access and modification times, to the nanosecond, of the entries themselves (links not followed).
// Times a file system cannot keep are set as near as it can and noted in refusals (KeepTimesAfterRename).
[[nodiscard]] Status CopyEntryTimes(const EntryPlace& source, const EntryPlace& destination,
                                    AttributeRefusals* refusals = nullptr);
// The same with the times of a source looked at already.
[[nodiscard]] Status GiveEntryTimes(const EntryInfo& source, const EntryPlace& destination,
                                    AttributeRefusals* refusals);
[[nodiscard]] Status DeleteEntry(const EntryPlace& entry, WriteProtection protection);
// Moves the entry to the freedesktop.org trash with its .trashinfo record (the home trash, or the
// trash at the root of the entry's own mount); same rules as ShellDeleteFile. Never copies across
// mounts; a trash that is not safe to use fails the entry with the reason (see trash_folders.h).
// folderPath names the entry's held folder; it must still name that folder when the trash is asked.
[[nodiscard]] Status RecycleEntry(const EntryPlace& entry, const std::string& folderPath, WriteProtection protection);

[[nodiscard]] Status DeleteFileDirect(const std::string& path);
// A file without owner write permission is write-protected: refused (EACCES) unless protection is
// ignored, in which case owner write permission is added first. A link is never write-protected; it is removed
// itself, never what it points to. A folder is refused (EISDIR).
[[nodiscard]] Status ShellDeleteFile(const std::string& path, WriteProtection protection);
// The home trash RecycleEntry uses for entries on its mount ($XDG_DATA_HOME/Trash, by default
// $HOME/.local/share/Trash), as the environment says at the time of the call; "" without either.
[[nodiscard]] std::string HomeTrashFolder();
}  // namespace vantro::sync
