// The storage API's resumable uploads (the TUS protocol at /storage/v1/upload/resumable): the
// upload is checked against the bucket and its policies when it is created, and recorded as the
// caller once its last byte arrives, like a plain upload.
import { readFile, rm } from "node:fs/promises";
import type { IncomingMessage, ServerResponse } from "node:http";
import { join } from "node:path";
import { FileStore } from "@tus/file-store";
import { Server } from "@tus/server";
import type pg from "pg";
import type { ApiError } from "./api-errors";
import type { Caller } from "./database";
import {
  checkBucketLimits,
  recordObject,
  type NewObject,
  type ObjectBytes,
} from "./storage-routes";

export const RESUMABLE_PATH = "/storage/v1/upload/resumable";

export interface ResumableUploads {
  handle(request: IncomingMessage, response: ServerResponse): Promise<void>;
  /** Cuts the connection of the next upload request once half its bytes have arrived. */
  dropNextUpload(): void;
}

const refusal = ({ status, body }: ApiError) => ({
  status_code: status,
  body: JSON.stringify(body),
});

export function resumableUploads(
  pool: pg.Pool,
  folder: string,
  bytes: ObjectBytes,
  callerOf: (authorization: string | null) => Caller | null,
): ResumableUploads {
  let dropArmed = false;

  const describe = (
    authorization: string | null,
    metadata: Record<string, string | null> | undefined,
    size: number,
  ) => {
    const caller = callerOf(authorization);
    const object: NewObject = {
      bucket: metadata?.bucketName ?? "",
      name: metadata?.objectName ?? "",
      type: metadata?.contentType ?? undefined,
      cacheControl: metadata?.cacheControl ?? undefined,
      bytes: new Uint8Array(size),
    };
    return { caller, object };
  };

  const unauthorized = refusal({
    status: 401,
    body: {
      statusCode: "401",
      error: "Unauthorized",
      code: "Unauthorized",
      message: "Invalid JWT",
    },
  });

  const tus = new Server({
    path: RESUMABLE_PATH,
    datastore: new FileStore({ directory: folder }),
    async onUploadCreate(request, upload) {
      const { caller, object } = describe(
        request.headers.get("authorization"),
        upload.metadata,
        upload.size ?? 0,
      );
      if (!caller) throw unauthorized;
      const limits = await checkBucketLimits(
        pool,
        object.bucket,
        upload.size ?? 0,
        object.type ?? "application/octet-stream",
      );
      if (limits) throw refusal(limits);
      const mode = request.headers.get("x-upsert") === "true" ? "upsert" : "create";
      const checked = await recordObject(pool, caller, object, mode, false);
      if (!("id" in checked)) throw refusal(checked);
      // The choice made at creation holds for the last byte too.
      return { metadata: { ...upload.metadata, upsert: String(mode === "upsert") } };
    },
    async onUploadFinish(request, upload) {
      const file = join(folder, upload.id);
      const { caller, object } = describe(request.headers.get("authorization"), upload.metadata, 0);
      if (!caller) throw unauthorized;
      object.bytes = new Uint8Array(await readFile(file));
      const mode = upload.metadata?.upsert === "true" ? "upsert" : "create";
      const recorded = await recordObject(pool, caller, object, mode);
      await rm(file, { force: true });
      await rm(`${file}.json`, { force: true });
      if (!("id" in recorded)) throw refusal(recorded);
      bytes.set(`${object.bucket}/${object.name}`, object.bytes);
      return {};
    },
  });

  return {
    handle(request, response) {
      if (dropArmed && request.method === "PATCH") {
        dropArmed = false;
        const half = Number(request.headers["content-length"] ?? 0) / 2;
        let seen = 0;
        // Paused first, so counting does not start the flow: bytes arriving before the upload
        // store reads the body would reach only this counter and be missing from the upload.
        request.pause();
        request.on("data", (chunk: Buffer) => {
          seen += chunk.length;
          if (seen >= half) request.socket.destroy();
        });
      }
      return tus.handle(request, response);
    },
    dropNextUpload() {
      dropArmed = true;
    },
  };
}
