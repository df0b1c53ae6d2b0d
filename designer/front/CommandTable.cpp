// One row per command; a new command adds its folder and its row here.
#include "designer/front/CommandTable.h"

#include "designer/check/DataCheck.h"
#include "designer/curve/CurveCommand.h"
#include "designer/design/DesignCommand.h"
#include "designer/impact/Impact.h"
#include "designer/pace/PaceReport.h"
#include "designer/report/ReportCommand.h"

namespace refhost {

const std::vector<Command>& Commands() {
    static const std::vector<Command> table = {
        CheckCommand(),
        CurveCommand(),
        PaceCommand(),
        ImpactCommand(),
        DesignCommand(),
        ReportCommand(),
    };
    return table;
}

}  // namespace refhost
