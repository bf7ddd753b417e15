// Every folder the end-to-end run makes (players' data, picked files, bus runtime) lives under one
// run folder, removed when the run ends, so runs leave nothing behind in the machine's temp.
// The account tests' stand-in backend copies one PostgreSQL database per backend it starts: the
// run's own throw-away cluster, unless scripts/with-postgres already holds one around the run.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { DATABASE_VARIABLE, holdCluster, type HeldCluster } from "./backend/cluster";
import { removeFolderOnceUnused, RUN_FOLDER_VARIABLE } from "./harness";

export default async function setup(): Promise<() => Promise<void>> {
  const runFolder = mkdtempSync(join(tmpdir(), "rivo-e2e-run-"));
  process.env[RUN_FOLDER_VARIABLE] = runFolder;
  let cluster: HeldCluster | null = null;
  if (!process.env[DATABASE_VARIABLE]) {
    cluster = await holdCluster().catch(async (error: unknown) => {
      await removeFolderOnceUnused(runFolder);
      throw error;
    });
    process.env[DATABASE_VARIABLE] = cluster.url;
  }
  return async () => {
    await cluster?.release();
    await removeFolderOnceUnused(runFolder);
  };
}
