import { gapBench } from "./countdown";
import { persistenceBench } from "./persistence";
import { soakBench } from "./soak";

// The driver (run.mjs) calls these through WebDriver.
Object.assign(window, { rivoBench: { gapBench, persistenceBench, soakBench } });
