// Writing a file whole in place of an older one, so that a failure (a full disk, a folder that can
// only be read) never leaves a half file: the bytes go to a temporary file beside the target, every
// write, the flush to the disk and the close are checked, and only then does the temporary file take
// the target's name. Until that moment an older file stays as it was; on any failure the temporary
// file is removed.
//
// Threads: any; no shared state.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace files {

// Puts a file of `bytes` with the permissions `mode` at `path` as above; 0, or the system's error
// number of the step that failed (ENOSPC, EROFS, EACCES ...). `temp` names the temporary file: a path
// in the target's folder (the rename must not cross file systems) ending in "XXXXXX", which become a
// unique suffix ("<path>.XXXXXX" names it after the target).
int ReplaceFile(const std::string &path, std::string_view bytes, mode_t mode, std::string temp);

} // namespace files
