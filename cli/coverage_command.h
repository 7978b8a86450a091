#pragma once
// qinghe-css coverage: which rules of the sheets the given pages use, and each sheet without
// the others. The pages are loaded through the web-page module (cli/web_page.h); the judging,
// the report and the removal happen here.
#include <QStringList>

namespace cli {

extern const char k覆盖用法[];

// The whole command, from its arguments (those after "coverage") to its exit status: 0, 1 when
// a page could not be loaded, a sheet or result could not be read, the store or the output
// failed (the other pages' results are kept), 2 on wrong usage.
int 覆盖命令(const QStringList& args, int& argc, char** argv);

}  // namespace cli
