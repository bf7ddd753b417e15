import { gapBench } from "./countdown";
import { importBench } from "./import";
import { persistenceBench } from "./persistence";
import { soakBench } from "./soak";
import { storedAudioBench } from "./stored-audio";

// The driver (run.mjs) calls these through WebDriver.
Object.assign(window, {
  rivoBench: { gapBench, importBench, persistenceBench, soakBench, storedAudioBench },
});
