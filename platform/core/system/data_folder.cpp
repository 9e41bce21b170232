// The data folder: where it is, and making it on first use.
#include "platform/core/system/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"

namespace {
std::string ChosenFolder;
std::string UnusableWhy;  // not empty: there is no data folder, and this says why

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// "a/b//" → "a/b"; "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// existing: only a home folder that exists counts. The data folder is made inside it,
// and a HOME that points nowhere (a user without a home, a mistyped value) must not
// make a home folder nobody asked for.
std::string HomeFolder(const char* home, bool existing) {
  const auto usable = [existing](const char* p) {
    return IsAbsolute(p) && (!existing || IsFolder(p));
  };
  if (usable(home)) return home;
  // No usable HOME (unset, empty or relative, as some service managers leave it, or a
  // folder that does not exist): the password database knows the user's home.
  if (const std::string pw = PasswordDatabaseHome(); usable(pw.c_str())) return pw;
  if (IsAbsolute(home))
    throw std::runtime_error(TrFormat(
        "no home folder: HOME ({1}) does not exist and the password database names no home "
        "that does; choose a folder with --data-dir",
        {home}));
  throw std::runtime_error(
      Tr("no home folder: HOME is not an absolute path and the user has no home in the password "
         "database; choose a folder with --data-dir"));
}

// mkdir -p, with 0700 for every folder it makes.
void MakeFolder(const std::string& folder) {
  if (IsFolder(folder)) return;
  // Every folder on the way, from the top; "C:" or a doubled separator makes nothing.
  for (size_t end = 1;; ++end) {
    while (end < folder.size() && !IsPathSeparator(folder[end])) ++end;
    const std::string part = folder.substr(0, end);
    if (int code = IsPathSeparator(part.back()) || IsFolder(part) ? 0 : MakePrivateFolder(part);
        code != 0 && code != EEXIST) {
      throw EInOutError(code, TrFormat("{1}: the data folder cannot be made ({2}: {3})",
                                       {folder, part, IoErrorText(code)}));
    }
    if (end >= folder.size()) break;
  }
  if (!IsFolder(folder))
    throw EInOutError(ENOTDIR, TrFormat("{1}: the data folder is not a folder", {folder}));
}
}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  const std::string base =
      IsAbsolute(xdgDataHome)
          ? WithoutTrailingSlashes(xdgDataHome)
          : JoinPath(WithoutTrailingSlashes(HomeFolder(home, false)), ".local/share");
  return JoinPath(base, "mrwuzzel");
}

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(xdg)) return UserDataFolder(xdg, nullptr);
  return JoinPath(
      JoinPath(WithoutTrailingSlashes(HomeFolder(std::getenv("HOME"), true)), ".local/share"),
      "mrwuzzel");
}

void SetDataFolder(std::string folder) {
  ChosenFolder = std::move(folder);
  UnusableWhy.clear();
}
void SetDataFolderUnusable(std::string why) {
  ChosenFolder.clear();
  UnusableWhy = std::move(why);
}
const std::string& DataFolder() { return ChosenFolder; }

std::string DataFilePath(const std::string& fileName) {
  if (!UnusableWhy.empty()) throw EInOutError(ENOENT, UnusableWhy);
  if (ChosenFolder.empty()) return fileName;
  MakeFolder(ChosenFolder);
  return JoinPath(ChosenFolder, fileName);
}
