// Every folder the end-to-end run makes (players' data, picked files, bus runtime) lives under one
// run folder, removed when the run ends, so runs leave nothing behind in the machine's temp.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { removeFolderOnceUnused, RUN_FOLDER_VARIABLE } from "./harness";

export default function setup(): () => Promise<void> {
  const runFolder = mkdtempSync(join(tmpdir(), "rivo-e2e-run-"));
  process.env[RUN_FOLDER_VARIABLE] = runFolder;
  return () => removeFolderOnceUnused(runFolder);
}
