import { analysisBench } from "./analysis";
import { bareSoakBench } from "./bare-soak";
import { gapBench, gapRunState } from "./countdown";
import { importBench } from "./import";
import { persistenceBench } from "./persistence";
import { soakBench } from "./soak";

// The driver (run.mjs) calls these through WebDriver.
Object.assign(window, {
  rivoBench: {
    analysisBench,
    bareSoakBench,
    gapBench,
    gapRunState,
    importBench,
    persistenceBench,
    soakBench,
  },
});
