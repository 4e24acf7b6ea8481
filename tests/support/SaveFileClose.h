// The close of a capture save's own descriptor, replaced while a test says so (a close that fails as a share's
// lost write-back does, or one that lets the analyzer hand datasets over at that instant). SaveFileClose.cpp,
// linked into a test program, defines close(2) for that whole program: a close it does not take over is
// close(2) itself.
#pragma once

namespace saveclose {

using FileCloser = int (*)(int fd);

// From now on the close of a save's own descriptor runs `closer` in its place (null: close(2) again). A save
// writes its rows through a descriptor duplicated from the document's own and closes it while the document's,
// which holds the file's lock, stays open: a descriptor of a ".csv" file whose lock another descriptor of the
// program holds too. Within `closer`, a close of that descriptor is close(2).
void setFileCloser(FileCloser closer);

}  // namespace saveclose
