// Writes the fixtures into a stand-in's database as the service itself would: accounts with
// hashed passwords, rows with their owners, and a record for each stored object.
import type pg from "pg";
import type { BackendFixtures } from "./fixtures";
import type { ObjectBytes } from "./storage-routes";

export const AUDIO_BUCKET = "audio-tracks";

/** Inserts rows whose keys are the table's own columns (the fixtures are ours, not a request's). */
async function insertRows(client: pg.PoolClient, table: string, rows: Record<string, unknown>[]) {
  if (!rows.length) return;
  const names = [...new Set(rows.flatMap((row) => Object.keys(row)))]
    .map((name) => `"${name}"`)
    .join(", ");
  await client.query(
    `insert into ${table} (${names})
     select ${names} from json_populate_recordset(null::${table}, $1::json)`,
    [JSON.stringify(rows)],
  );
}

export async function seedFixtures(
  pool: pg.Pool,
  fixtures: BackendFixtures,
  bytes: ObjectBytes,
): Promise<void> {
  const client = await pool.connect();
  try {
    await client.query("begin");
    for (const user of fixtures.users) {
      await client.query(
        `insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data)
         values ($1, $2, crypt($3, gen_salt('bf', 4)), now(), $4)`,
        [user.id, user.email, user.password, { full_name: user.fullName }],
      );
    }
    await insertRows(client, "public.playlists", fixtures.playlists);
    await insertRows(client, "public.tracks", fixtures.tracks);
    for (const [name, object] of fixtures.objects) {
      await client.query(
        `insert into storage.objects (bucket_id, name, owner, metadata)
         values ($1, $2, nullif(split_part($2, '/', 1), '')::uuid, $3)`,
        [
          AUDIO_BUCKET,
          name,
          { ...(object.type ? { mimetype: object.type } : {}), size: object.bytes.length },
        ],
      );
      bytes.set(`${AUDIO_BUCKET}/${name}`, object.bytes);
    }
    await client.query("commit");
  } catch (error) {
    await client.query("rollback").catch(() => undefined);
    throw error;
  } finally {
    client.release();
  }
}
