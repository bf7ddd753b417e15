import { gapBench } from "./countdown";
import { persistenceBench } from "./persistence";

// The driver (run.mjs) calls these through WebDriver.
Object.assign(window, { rivoBench: { gapBench, persistenceBench } });
