// The packet checked once the archiver has packed it and before the run ends:
// a packet that fails the check (packet_check.h) is reported with a bell line
// and a pause and kept under its name with the extension .BAD (or .B01 to
// .B99 when that is taken; nothing is overwritten), so that the board does
// not send it, and the run's outcome says so. The last-read pointers and the
// received marks are not the check's business: they stay as written.
#pragma once

#include "export/control_file.h"
#include "export/export_options.h"
#include "export/index_files.h"
#include "export/messages_file.h"
#include "report/run_report.h"

namespace exporter {

// control: what CONTROL.DAT was written from; messages and indexes: the
// writers of the packet's other files, ended.
void CheckPackedPacket(const ExportOptions& o, const ControlFileInputs& control,
                       const MessagesFile& messages, const IndexFiles& indexes,
                       report::RunReport& report);

// The name a packet that failed its check is kept under: .BAD, then .B01 to
// .B99, the first under which nothing exists (no file, directory or link,
// dangling or not); empty when all are taken.
std::string FreeSetAsideName(const std::string& packet_path_without_extension);

}  // namespace exporter
