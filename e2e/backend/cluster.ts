// The PostgreSQL the stand-in runs on: the one a caller already set up (scripts/with-postgres, or
// the end-to-end run's global setup), or a throw-away cluster of its own held until released.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

/** Names the database holding the backend's schema, the template of each stand-in's own. */
export const DATABASE_VARIABLE = "RIVO_BACKEND_DATABASE";

const WITH_POSTGRES = fileURLToPath(new URL("../../scripts/with-postgres", import.meta.url));

export interface HeldCluster {
  /** Connection address of the database with the schema applied. */
  url: string;
  release(): Promise<void>;
}

/**
 * Starts scripts/with-postgres around a command that waits for its input to close: the cluster
 * lives until release(), and is removed by the script's own trap even when this process is
 * killed, because the pipe closes with it.
 */
export async function holdCluster(): Promise<HeldCluster> {
  const holder = spawn(
    WITH_POSTGRES,
    ["sh", "-c", `echo "$${DATABASE_VARIABLE}"; exec cat >/dev/null`],
    { stdio: ["pipe", "pipe", "inherit"] },
  );
  const exited = new Promise<number | null>((done) => holder.once("exit", done));
  const lines = createInterface({ input: holder.stdout! });
  const url = await new Promise<string>((ready, fail) => {
    lines.once("line", ready);
    void exited.then((code) => fail(new Error(`scripts/with-postgres ended early (${code})`)));
  });
  lines.close();
  return {
    url,
    release: async () => {
      holder.stdin!.end();
      await exited;
    },
  };
}

/** The database named by the environment, or a cluster held for this caller alone. */
export async function backendDatabase(): Promise<HeldCluster> {
  const named = process.env[DATABASE_VARIABLE];
  if (named) return { url: named, release: async () => undefined };
  return holdCluster();
}
