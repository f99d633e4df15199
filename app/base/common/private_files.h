#pragma once

#include <QByteArray>
#include <QString>

// Files that hold secrets or plain profile text (device secret, the plain profile copy lent to the
// core, the kernel configuration file, validation files) are created exclusively, mode 0600, with
// random names, inside folders of our own with mode 0700. Every failure throws AppError.
namespace PrivateFiles {

// Creates the folder (and missing ancestors) when absent; the folders created here get mode 0700.
// An existing folder must be a real folder (not a link) owned by the current user; it is then
// restricted to 0700 as well.
void ensurePrivateDir(const QString &path);

// Lower-case hexadecimal text of `bytes` bytes from the cryptographically secure generator.
QString randomHex(int bytes);

// Creates `path` exclusively (fails if anything exists there) with mode 0600 and writes `data`.
void writeNewFile(const QString &path, const QByteArray &data);

// Creates `path` exclusively (fails if anything exists there) with mode 0600 and leaves it empty,
// for a writer that fills it afterwards. Not flushed: an empty file has nothing to keep, and the
// flush, a journal commit that waits for the disk, held the event loop for tens of milliseconds.
void createNewFile(const QString &path);

// Creates a new file named prefix + random hex + suffix inside the private folder `folder`
// (created 0700 when missing), writes `data`, and returns its full path.
QString writeNewTempFile(const QString &folder, const QString &prefix, const QString &suffix,
                         const QByteArray &data);

// Replaces the content of `path` as a whole: the data goes to a new 0600 file with a random name
// beside it, which is then renamed over `path`. Readers see the old or the new content, never a
// torn file. Missing parent folders are created (0700).
void replaceFile(const QString &path, const QByteArray &data);

// Every later write of file content fails with `error` (an errno value: ENOSPC is a full disk)
// until it is set back to 0, as the file system would fail it; the file being written is removed
// as after a real failure. For tests of what the application does when the disk is full.
void setWriteFailure(int error);

// Deletes a file if it exists; never throws.
void safeDelete(const QString &path) noexcept;

// Everything the process creates from now on is private to the user (umask 077: files 0600,
// folders 0700), whichever library writes it (SQLite, Qt, the core we start). Returns the mask
// that was in force. Does nothing on Windows, where the user's folders are private already.
unsigned restrictNewFiles();
void restoreNewFileMask(unsigned previous);

// Tightens what an earlier version left readable by others: files under `root` that belong to the
// user become 0600, folders 0700. Links are not followed. Never throws.
void restrictTree(const QString &root) noexcept;

// Deletes everything inside `folder` (which stays) without following links; never throws. Used at
// start-up on the private temporary folder: copies left there by a run that ended abnormally may
// hold plain profile text.
void clearFolder(const QString &folder) noexcept;

} // namespace PrivateFiles
