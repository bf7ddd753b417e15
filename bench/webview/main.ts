import { gapBench } from "./countdown";
import { persistenceBench } from "./persistence";
import { storedAudioBench } from "./stored-audio";

// The driver (run.mjs) calls these through WebDriver.
Object.assign(window, { rivoBench: { gapBench, persistenceBench, storedAudioBench } });
