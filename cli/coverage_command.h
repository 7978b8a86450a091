#pragma once
// qinghe-css coverage: which rules of the sheets the given pages use, and each sheet without
// the others. The pages are loaded through the web-page module (cli/web_page.h); the judging
// happens here, the report and the JSON are coverage/report.h's, written through the output
// layer. Its help is the usage table's (cli/usage.h).
#include <QStringList>

namespace cli {

// The whole command, from its arguments (those after "coverage") to its exit status: 0, 1 when
// a page could not be loaded, a sheet or result could not be read, the store or the output
// failed (the other pages' results are kept), 2 on wrong usage (said with the command's usage).
// Nothing is written when no page could be loaded or no sheet read.
int 覆盖命令(const QStringList& args, int& argc, char** argv);

}  // namespace cli
