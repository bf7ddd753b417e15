// A stand-in for the backend's HTTP API on the loopback address, running on a real PostgreSQL
// with the backend's migrations: the auth calls the player makes, the table API and the save
// function as SQL under the caller's role and claims, and the storage API (plain and resumable
// uploads, downloads, deletes) with each object recorded under the bucket's policies.
import { mkdtempSync, rmSync } from "node:fs";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { objectNotFound, storageError } from "./api-errors";
import { authService, userRecord, type SentMail } from "./auth-service";
import { backendDatabase } from "./cluster";
import { createStandInDatabase } from "./database";
import { defaultFixtures, type BackendFixtures } from "./fixtures";
import { RESUMABLE_PATH, resumableUploads } from "./resumable";
import { seedFixtures } from "./seed";
import {
  answerDownload,
  answerRemove,
  answerUpload,
  type NewObject,
  type ObjectBytes,
} from "./storage-routes";
import { answerFunction, answerTable, readColumns, type ApiAnswer } from "./table-routes";

export const STAND_IN_PORT = 54321;
export const STAND_IN_KEY = "rivo-test-anon-key";

export interface RecordedRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  /** JSON body without any password field. */
  body?: Record<string, unknown>;
}

export interface StandIn {
  url: string;
  /** What the backend was seeded with. */
  fixtures: BackendFixtures;
  requests: RecordedRequest[];
  /** Cuts the next resumable upload request once half its bytes have arrived. */
  dropNextResumableUpload(): void;
  /** How long the sign-in tokens given from now on last (the service's default: 3600 s). */
  setTokenLifetime(seconds: number): void;
  /** Holds each resumable piece this long once its token was checked: a slow connection. */
  slowResumablePieces(ms: number): void;
  /** Refuses the nth plain object upload from now (1: the next) as a fault of the service. */
  refuseObjectUpload(nth: number): void;
  /** The mails the service sent (each a one-time code), oldest first. */
  outbox(): SentMail[];
  /** Reads the database as its owner, past the access rules: what the backend holds. */
  query<Row>(sql: string, params?: unknown[]): Promise<Row[]>;
  close(): Promise<void>;
}

export interface StandInOptions {
  /** 0 picks a free port. */
  port?: number;
  fixtures?: BackendFixtures;
}

const TABLES = ["playlists", "tracks"];

function send(response: ServerResponse, answer: ApiAnswer & { bytes?: Uint8Array }): void {
  if (answer.bytes) {
    response.writeHead(answer.status, answer.headers ?? {});
    response.end(Buffer.from(answer.bytes));
  } else if (answer.body === undefined) {
    response.writeHead(answer.status, answer.headers ?? {});
    response.end();
  } else {
    response.writeHead(answer.status, {
      ...answer.headers,
      "Content-Type": "application/json; charset=utf-8",
    });
    response.end(JSON.stringify(answer.body));
  }
}

const json = (response: ServerResponse, status: number, body: unknown) =>
  send(response, { status, body });

async function readBody(request: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

function parseJson(bytes: Buffer): unknown {
  if (!bytes.length) return undefined;
  try {
    return JSON.parse(bytes.toString("utf8")) as unknown;
  } catch {
    return undefined;
  }
}

/** The file of an upload: a multipart form's file part, or the raw body with its type. */
async function uploadedFile(
  request: IncomingMessage,
  body: Buffer,
): Promise<Pick<NewObject, "bytes" | "type" | "cacheControl">> {
  const type = String(request.headers["content-type"] ?? "");
  if (type.startsWith("multipart/form-data")) {
    const form = await new Response(new Uint8Array(body), {
      headers: { "content-type": type },
    }).formData();
    let file: Blob | undefined;
    form.forEach((value) => {
      if (typeof value !== "string") file ??= value;
    });
    const cacheControl = form.get("cacheControl");
    return {
      bytes: new Uint8Array(await (file?.arrayBuffer() ?? new ArrayBuffer(0))),
      type: file?.type.split(";")[0] || "application/octet-stream",
      cacheControl: typeof cacheControl === "string" ? `max-age=${cacheControl}` : undefined,
    };
  }
  return {
    bytes: new Uint8Array(body),
    type: type.split(";")[0]?.trim() || "application/octet-stream",
    cacheControl: request.headers["cache-control"] as string | undefined,
  };
}

export async function startStandIn(options: StandInOptions = {}): Promise<StandIn> {
  const fixtures = options.fixtures ?? defaultFixtures();
  const requests: RecordedRequest[] = [];
  const cluster = await backendDatabase();
  const database = await createStandInDatabase(cluster.url);
  const { pool } = database;
  const bytes: ObjectBytes = new Map();
  await seedFixtures(pool, fixtures, bytes);
  const columns = await readColumns(pool, TABLES);
  const auth = authService(pool, STAND_IN_KEY);
  const uploadFolder = mkdtempSync(
    join(process.env.RIVO_E2E_RUN_FOLDER ?? tmpdir(), "rivo-stand-in-uploads-"),
  );
  let uploadsUntilRefusal = 0;
  let pieceDelayMs = 0;
  const resumable = resumableUploads(pool, uploadFolder, bytes, (authorization) =>
    authorization ? auth.callerOf(authorization) : null,
  );

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const url = new URL(request.url ?? "/", "http://stand-in");
    const query = Object.fromEntries(url.searchParams);
    const path = decodeURIComponent(url.pathname);
    const preflight =
      request.method === "OPTIONS" && request.headers["access-control-request-method"];
    if (preflight) {
      response.writeHead(204, {
        "Access-Control-Allow-Methods": "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS",
        "Access-Control-Allow-Headers": request.headers["access-control-request-headers"] ?? "*",
        "Access-Control-Max-Age": "600",
      });
      response.end();
      return;
    }
    // Resumable uploads carry only the bearer token, and their bodies go to the upload store.
    if (path === RESUMABLE_PATH || path.startsWith(`${RESUMABLE_PATH}/`)) {
      requests.push({ method: request.method ?? "", path, query });
      // Every piece is checked, so a token that ran out halfway stops the upload there.
      if (auth.isExpired(request.headers.authorization)) {
        send(response, storageError(403, "Unauthorized", "jwt expired"));
        return;
      }
      if (request.method === "PATCH" && pieceDelayMs > 0)
        await new Promise((resume) => setTimeout(resume, pieceDelayMs));
      await resumable.handle(request, response);
      return;
    }

    const raw = ["GET", "HEAD"].includes(request.method ?? "")
      ? Buffer.alloc(0)
      : await readBody(request);
    const isJson = !String(request.headers["content-type"] ?? "").startsWith("multipart/");
    const body = isJson ? parseJson(raw) : undefined;
    const recordable =
      body && typeof body === "object" && !Array.isArray(body)
        ? (({ password: _password, ...rest }) => rest)(body as Record<string, unknown>)
        : undefined;
    requests.push({ method: request.method ?? "", path, query, body: recordable });
    const fields = (recordable ?? {}) as Record<string, unknown>;

    if (request.headers.apikey !== STAND_IN_KEY) {
      json(response, 401, { message: "Invalid API key" });
      return;
    }

    // What the player asks before it keeps a project set in Settings.
    if (path === "/auth/v1/settings" && request.method === "GET") {
      json(response, 200, {
        external: { email: true },
        disable_signup: false,
        mailer_autoconfirm: false,
      });
      return;
    }
    if (path === "/auth/v1/token" && query.grant_type === "password") {
      const user = await auth.signIn(
        String(fields.email),
        String((body as { password?: unknown })?.password),
      );
      if (!user)
        json(response, 400, { code: "invalid_credentials", msg: "Invalid login credentials" });
      // As the service does, an address not yet confirmed does not sign in.
      else if (!user.confirmed)
        json(response, 400, { code: "email_not_confirmed", msg: "Email not confirmed" });
      else json(response, 200, auth.session(user));
      return;
    }
    if (path === "/auth/v1/verify" && request.method === "POST") {
      const user = await auth.verify(String(fields.email ?? ""), String(fields.token ?? ""));
      if (!user)
        json(response, 403, { code: "otp_expired", msg: "Token has expired or is invalid" });
      else json(response, 200, auth.session(user));
      return;
    }
    if ((path === "/auth/v1/otp" || path === "/auth/v1/resend") && request.method === "POST") {
      const sent = await auth.sendCode(String(fields.email ?? ""));
      if (!sent && path === "/auth/v1/otp")
        json(response, 422, { code: "otp_disabled", msg: "Signups not allowed for otp" });
      else json(response, 200, {});
      return;
    }
    if (path === "/auth/v1/token" && query.grant_type === "refresh_token") {
      const user = auth.refresh(String(fields.refresh_token));
      if (!user)
        json(response, 400, { code: "refresh_token_not_found", msg: "Invalid Refresh Token" });
      else json(response, 200, auth.session(user));
      return;
    }
    if (path === "/auth/v1/signup") {
      const data = (fields.data ?? {}) as { full_name?: string };
      const user = await auth.signUp(
        String(fields.email ?? ""),
        String((body as { password?: unknown })?.password),
        data.full_name ?? "",
      );
      if (!user)
        json(response, 422, { code: "user_already_exists", msg: "User already registered" });
      // Confirmation by e-mail: a user without a session.
      else json(response, 200, { ...userRecord(user), email_confirmed_at: null });
      return;
    }
    if (path === "/auth/v1/user") {
      const user = auth.userOf(request.headers.authorization);
      if (!user) json(response, 401, { code: "bad_jwt", msg: "invalid JWT" });
      else json(response, 200, userRecord(user));
      return;
    }
    if (path === "/auth/v1/logout") {
      auth.signOut(request.headers.authorization);
      response.writeHead(204);
      response.end();
      return;
    }

    const caller = auth.callerOf(request.headers.authorization);
    const table = /^\/rest\/v1\/(\w+)$/.exec(path)?.[1];
    const rpc = /^\/rest\/v1\/rpc\/(\w+)$/.exec(path)?.[1];
    if ((table || rpc) && !caller && auth.isExpired(request.headers.authorization)) {
      json(response, 401, { code: "PGRST303", message: "JWT expired", details: null, hint: null });
      return;
    }
    if ((table || rpc) && !caller) {
      json(response, 401, {
        code: "PGRST301",
        message: "JWT could not be decoded",
        details: null,
        hint: null,
      });
      return;
    }
    if (table && TABLES.includes(table)) {
      const method = request.method ?? "GET";
      send(
        response,
        await answerTable(
          pool,
          columns,
          caller!,
          table,
          method,
          url.searchParams,
          request.headers,
          body,
        ),
      );
      return;
    }
    if (rpc && request.method === "POST") {
      send(response, await answerFunction(pool, caller!, rpc, body));
      return;
    }

    const object = /^\/storage\/v1\/object\/(?:(authenticated)\/)?([^/]+)(?:\/(.*))?$/.exec(path);
    if (object) {
      if (!caller && auth.isExpired(request.headers.authorization)) {
        send(response, storageError(403, "Unauthorized", "jwt expired"));
        return;
      }
      if (!caller) {
        send(response, storageError(401, "Unauthorized", "invalid signature"));
        return;
      }
      const bucket = object[2]!;
      const name = object[3];
      const method = request.method ?? "GET";
      if (name && method === "GET") {
        send(response, await answerDownload(pool, caller, bytes, bucket, name));
      } else if (name && (method === "POST" || method === "PUT")) {
        if (uploadsUntilRefusal > 0 && --uploadsUntilRefusal === 0) {
          send(response, storageError(500, "Internal", "The storage is not available"));
          return;
        }
        const file = await uploadedFile(request, raw);
        const upsert = request.headers["x-upsert"] === "true";
        const mode = method === "PUT" ? "replace" : upsert ? "upsert" : "create";
        send(response, await answerUpload(pool, caller, bytes, { bucket, name, ...file }, mode));
      } else if (name && method === "DELETE") {
        const removed = await answerRemove(pool, caller, bytes, bucket, [name]);
        if (removed.status !== 200) send(response, removed);
        else if (!(removed.body as unknown[]).length) send(response, objectNotFound());
        else json(response, 200, { message: "Successfully deleted" });
      } else if (!name && method === "DELETE") {
        const prefixes = (fields.prefixes ?? []) as unknown[];
        send(response, await answerRemove(pool, caller, bytes, bucket, prefixes.map(String)));
      } else json(response, 404, { message: `no stand-in for ${method} ${path}` });
      return;
    }

    json(response, 404, { message: `no stand-in for ${request.method} ${path}` });
  }

  const server = createServer((request, response) => {
    // The page's origin is a private scheme; any origin may call the stand-in.
    response.setHeader("Access-Control-Allow-Origin", "*");
    response.setHeader("Access-Control-Expose-Headers", "*");
    handle(request, response).catch((error: unknown) => {
      if (!response.headersSent) json(response, 500, { message: String(error) });
    });
  });
  await new Promise<void>((ready, fail) => {
    server.once("error", fail);
    server.listen(options.port ?? STAND_IN_PORT, "127.0.0.1", () => ready());
  }).catch(async (error: unknown) => {
    await database.drop();
    await cluster.release();
    throw error;
  });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    fixtures,
    requests,
    dropNextResumableUpload: () => resumable.dropNextUpload(),
    setTokenLifetime: (seconds) => auth.setTokenLifetime(seconds),
    slowResumablePieces: (ms) => {
      pieceDelayMs = ms;
    },
    outbox: () => auth.outbox(),
    refuseObjectUpload: (nth) => {
      uploadsUntilRefusal = nth;
    },
    query: async <Row>(sql: string, params: unknown[] = []) =>
      (await pool.query(sql, params)).rows as Row[],
    close: async () => {
      await new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      });
      await database.drop();
      await cluster.release();
      rmSync(uploadFolder, { recursive: true, force: true });
    },
  };
}
