/*
 * Forwards reads and pending counts to a borrowed source, clearing the record first so that
 * nothing from an earlier read remains.
 */
#include "qtx2gui/source/docfmt/ArchiveClient.h"

#include "qtx/source/ArcFile.h"

ArchiveClient::~ArchiveClient() = default;

bool ArchiveClient::readNext(ArcFile* p_file)
{
    if (p_source_ == nullptr || p_file == nullptr) {
        return false;
    }
    p_file->clear();
    return p_source_->getNextDataset(p_file) != 0;
}

int ArchiveClient::getNumPending()
{
    return p_source_ != nullptr ? p_source_->getNumPending() : 0;
}
