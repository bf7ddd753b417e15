// Each stand-in gets a database of its own, copied from the backend's schema, and runs every
// request in a transaction as the caller, the way the hosted service's API does.
import { randomBytes } from "node:crypto";
import pg from "pg";

export type ApiRole = "anon" | "authenticated";

/** Who a request runs as: the role and the claims of its bearer token. */
export interface Caller {
  role: ApiRole;
  claims: Record<string, unknown>;
}

export interface StandInDatabase {
  /** Connections as the database owner: the service's own side (auth, seeding). */
  pool: pg.Pool;
  drop(): Promise<void>;
}

function withDatabase(url: string, database: string): string {
  const address = new URL(url);
  address.pathname = `/${database}`;
  return address.toString();
}

/** A fresh copy of the database at `templateUrl`, dropped again by drop(). */
export async function createStandInDatabase(templateUrl: string): Promise<StandInDatabase> {
  const template = new URL(templateUrl).pathname.slice(1);
  // Our own random name, never request input, so it can be written into the statement.
  const name = `stand_in_${randomBytes(6).toString("hex")}`;
  const admin = new pg.Client({ connectionString: withDatabase(templateUrl, "postgres") });
  await admin.connect();
  try {
    await admin.query(`create database ${name} template "${template.replaceAll('"', '""')}"`);
  } finally {
    await admin.end();
  }
  const pool = new pg.Pool({ connectionString: withDatabase(templateUrl, name), max: 4 });
  return {
    pool,
    drop: async () => {
      await pool.end();
      const dropper = new pg.Client({ connectionString: withDatabase(templateUrl, "postgres") });
      await dropper.connect();
      try {
        await dropper.query(`drop database if exists ${name} with (force)`);
      } finally {
        await dropper.end();
      }
    },
  };
}

/**
 * Runs `work` in one transaction as the caller: the role and claims are set for this
 * transaction only (set_config(..., true) is `set local` with parameters).
 */
export async function asCaller<T>(
  pool: pg.Pool,
  caller: Caller,
  work: (client: pg.PoolClient) => Promise<T>,
): Promise<T> {
  const client = await pool.connect();
  try {
    await client.query("begin");
    await client.query(
      "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
      [caller.role, JSON.stringify(caller.claims)],
    );
    const result = await work(client);
    await client.query("commit");
    return result;
  } catch (error) {
    await client.query("rollback").catch(() => undefined);
    throw error;
  } finally {
    client.release();
  }
}
