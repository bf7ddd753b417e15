// The storage API's object routes. The bytes stay in memory; each object's record lives in
// storage.objects and is written, read and deleted as the caller, under the bucket's policies.
import type pg from "pg";
import { objectNotFound, storageDatabaseError, storageError, type ApiError } from "./api-errors";
import { asCaller, type Caller } from "./database";
import type { ApiAnswer } from "./table-routes";

/** Object bytes by "bucket/name". */
export type ObjectBytes = Map<string, Uint8Array>;

export interface NewObject {
  bucket: string;
  name: string;
  bytes: Uint8Array;
  /** Content type; none leaves it out of the record and the download. */
  type?: string;
  cacheControl?: string;
}

const fromError = ({ status, body }: ApiError): ApiAnswer => ({ status, body });

interface Bucket {
  file_size_limit: string | null;
  allowed_mime_types: string[] | null;
}

/** The bucket's own limits, checked before any record is written, as the service does. */
export async function checkBucketLimits(
  pool: pg.Pool,
  bucket: string,
  size: number,
  type: string,
): Promise<ApiError | null> {
  const { rows } = await pool.query<Bucket>(
    "select file_size_limit, allowed_mime_types from storage.buckets where id = $1",
    [bucket],
  );
  const limits = rows[0];
  if (!limits) return storageError(404, "Bucket not found", "Bucket not found");
  if (limits.file_size_limit !== null && size > Number(limits.file_size_limit))
    return storageError(413, "Payload too large", "The object exceeded the maximum allowed size");
  if (limits.allowed_mime_types?.length && !limits.allowed_mime_types.includes(type))
    return storageError(415, "invalid_mime_type", `mime type ${type} is not supported`);
  return null;
}

/**
 * Records the object as the caller: a new one, or in place of an existing one when `upsert`
 * (POST with x-upsert) or `replace` (PUT) says so. `keep` false rolls the record back again:
 * the check a resumable upload makes before its first byte.
 */
export async function recordObject(
  pool: pg.Pool,
  caller: Caller,
  object: NewObject,
  mode: "create" | "upsert" | "replace",
  keep = true,
): Promise<{ id: string } | ApiError> {
  const metadata = JSON.stringify({
    ...(object.type ? { mimetype: object.type } : {}),
    size: object.bytes.length,
    cacheControl: object.cacheControl ?? "max-age=3600",
  });
  const sql = {
    create: `insert into storage.objects (bucket_id, name, owner, metadata)
             values ($1, $2, auth.uid(), $3) returning id`,
    upsert: `insert into storage.objects (bucket_id, name, owner, metadata)
             values ($1, $2, auth.uid(), $3)
             on conflict (bucket_id, name) do update
             set metadata = excluded.metadata, owner = excluded.owner, updated_at = now()
             returning id`,
    replace: `update storage.objects set metadata = $3, updated_at = now()
              where bucket_id = $1 and name = $2 returning id`,
  }[mode];
  try {
    const written = await asCaller(pool, caller, async (client) => {
      const { rows } = await client.query<{ id: string }>(sql, [
        object.bucket,
        object.name,
        metadata,
      ]);
      if (!keep) throw new CheckedOnly(rows[0]);
      return rows[0];
    }).catch((error: unknown) => {
      if (error instanceof CheckedOnly) return error.row;
      throw error;
    });
    return written ?? objectNotFound();
  } catch (error) {
    return storageDatabaseError(error);
  }
}

/** Ends a check's transaction without keeping what it wrote. */
class CheckedOnly extends Error {
  constructor(readonly row: { id: string } | undefined) {
    super("checked only");
  }
}

/** POST or PUT /storage/v1/object/<bucket>/<name> with the file's bytes. */
export async function answerUpload(
  pool: pg.Pool,
  caller: Caller,
  bytes: ObjectBytes,
  object: NewObject,
  mode: "create" | "upsert" | "replace",
): Promise<ApiAnswer> {
  const refused = await checkBucketLimits(
    pool,
    object.bucket,
    object.bytes.length,
    object.type ?? "application/octet-stream",
  );
  if (refused) return fromError(refused);
  const recorded = await recordObject(pool, caller, object, mode);
  if (!("id" in recorded)) return fromError(recorded);
  bytes.set(`${object.bucket}/${object.name}`, object.bytes);
  return { status: 200, body: { Id: recorded.id, Key: `${object.bucket}/${object.name}` } };
}

/** GET /storage/v1/object/[authenticated/]<bucket>/<name>: the bytes, if the caller may read them. */
export async function answerDownload(
  pool: pg.Pool,
  caller: Caller,
  bytes: ObjectBytes,
  bucket: string,
  name: string,
): Promise<ApiAnswer & { bytes?: Uint8Array }> {
  try {
    const type = await asCaller(pool, caller, async (client) => {
      const { rows } = await client.query<{ type: string | null }>(
        "select metadata ->> 'mimetype' as type from storage.objects where bucket_id = $1 and name = $2",
        [bucket, name],
      );
      return rows[0];
    });
    const stored = bytes.get(`${bucket}/${name}`);
    if (!type || !stored) return fromError(objectNotFound());
    return {
      status: 200,
      bytes: stored,
      headers: type.type ? { "Content-Type": type.type } : {},
    };
  } catch (error) {
    return fromError(storageDatabaseError(error));
  }
}

/** DELETE /storage/v1/object/<bucket> with `{prefixes}`: the records the caller could delete. */
export async function answerRemove(
  pool: pg.Pool,
  caller: Caller,
  bytes: ObjectBytes,
  bucket: string,
  names: string[],
): Promise<ApiAnswer> {
  try {
    const removed = await asCaller(pool, caller, async (client) => {
      const { rows } = await client.query<{ name: string }>(
        `delete from storage.objects where bucket_id = $1 and name = any($2)
         returning id, name, bucket_id, owner, metadata, created_at, updated_at, last_accessed_at`,
        [bucket, names],
      );
      return rows;
    });
    for (const row of removed) bytes.delete(`${bucket}/${row.name}`);
    return { status: 200, body: removed };
  } catch (error) {
    return fromError(storageDatabaseError(error));
  }
}
