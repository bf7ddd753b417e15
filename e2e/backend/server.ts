// A stand-in for the backend's HTTP API on the loopback address: the auth, table and storage
// calls the player makes, answered from in-memory fixtures, with CORS for the page origin.
import { randomUUID } from "node:crypto";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { defaultFixtures, type BackendFixtures } from "./fixtures";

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
  fixtures: BackendFixtures;
  requests: RecordedRequest[];
  close(): Promise<void>;
}

export interface StandInOptions {
  /** 0 picks a free port. */
  port?: number;
  fixtures?: BackendFixtures;
}

type User = BackendFixtures["users"][number];

const base64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");

function userRecord(user: User) {
  return {
    id: user.id,
    aud: "authenticated",
    role: "authenticated",
    email: user.email,
    email_confirmed_at: "2024-01-01T00:00:00Z",
    app_metadata: { provider: "email", providers: ["email"] },
    user_metadata: { full_name: user.fullName },
    created_at: "2024-01-01T00:00:00Z",
    updated_at: "2024-01-01T00:00:00Z",
  };
}

function json(response: ServerResponse, status: number, body: unknown): void {
  response.writeHead(status, { "Content-Type": "application/json" });
  response.end(JSON.stringify(body));
}

async function readJson(request: IncomingMessage): Promise<Record<string, unknown>> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  const text = Buffer.concat(chunks).toString("utf8");
  if (!text) return {};
  try {
    return JSON.parse(text) as Record<string, unknown>;
  } catch {
    return {};
  }
}

/** Columns of a select parameter, with the embedded "tracks(...)" list apart. */
function parseSelect(select: string): { embedTracks: string[] | null } {
  const match = /tracks\(([^)]*)\)/.exec(select);
  return {
    embedTracks: match ? match[1]!.split(",").map((column) => column.trim()) : null,
  };
}

function pick(row: Record<string, unknown>, columns: string[]): Record<string, unknown> {
  if (columns.includes("*")) return { ...row };
  return Object.fromEntries(columns.map((column) => [column, row[column]]));
}

/** "eq.value" filters of the query string; other parameters are select/order. */
function filtersOf(query: Record<string, string>): [string, string][] {
  return Object.entries(query)
    .filter(([key, value]) => !["select", "order"].includes(key) && value.startsWith("eq."))
    .map(([key, value]) => [key, value.slice(3)]);
}

export async function startStandIn(options: StandInOptions = {}): Promise<StandIn> {
  const fixtures = options.fixtures ?? defaultFixtures();
  const requests: RecordedRequest[] = [];
  const tokens = new Map<string, User>();
  const refreshTokens = new Map<string, User>();

  function session(user: User) {
    const now = Math.floor(Date.now() / 1000);
    const claims = {
      sub: user.id,
      email: user.email,
      role: "authenticated",
      aud: "authenticated",
    };
    const access = [
      base64url({ alg: "HS256", typ: "JWT" }),
      base64url({
        ...claims,
        exp: now + 3600,
        iat: now,
        session_id: randomUUID(),
      }),
      "stand-in-signature",
    ].join(".");
    const refresh = randomUUID();
    tokens.set(access, user);
    refreshTokens.set(refresh, user);
    return {
      access_token: access,
      token_type: "bearer",
      expires_in: 3600,
      expires_at: now + 3600,
      refresh_token: refresh,
      user: userRecord(user),
    };
  }

  const bearerUser = (request: IncomingMessage) =>
    tokens.get((request.headers.authorization ?? "").replace(/^Bearer /, ""));

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const url = new URL(request.url ?? "/", "http://stand-in");
    const query = Object.fromEntries(url.searchParams);
    const path = decodeURIComponent(url.pathname);
    if (request.method === "OPTIONS") {
      response.writeHead(204, {
        "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
        "Access-Control-Allow-Headers": request.headers["access-control-request-headers"] ?? "*",
        "Access-Control-Max-Age": "600",
      });
      response.end();
      return;
    }
    const body = request.method === "POST" ? await readJson(request) : undefined;
    const { password: _password, ...loggable } = body ?? {};
    requests.push({
      method: request.method ?? "",
      path,
      query,
      body: body && loggable,
    });

    if (request.headers.apikey !== STAND_IN_KEY) {
      json(response, 401, { message: "Invalid API key" });
      return;
    }

    if (path === "/auth/v1/token" && query.grant_type === "password") {
      const user = fixtures.users.find(
        (candidate) => candidate.email === body?.email && candidate.password === body?.password,
      );
      if (!user)
        json(response, 400, {
          code: "invalid_credentials",
          msg: "Invalid login credentials",
        });
      else json(response, 200, session(user));
      return;
    }
    if (path === "/auth/v1/token" && query.grant_type === "refresh_token") {
      const user = refreshTokens.get(String(body?.refresh_token));
      if (!user)
        json(response, 400, {
          code: "refresh_token_not_found",
          msg: "Invalid Refresh Token",
        });
      else json(response, 200, session(user));
      return;
    }
    if (path === "/auth/v1/signup") {
      const email = String(body?.email ?? "");
      if (fixtures.users.some((user) => user.email === email)) {
        json(response, 422, {
          code: "user_already_exists",
          msg: "User already registered",
        });
        return;
      }
      const data = (body?.data ?? {}) as { full_name?: string };
      const user = {
        id: randomUUID(),
        email,
        password: String(body?.password),
        fullName: data.full_name ?? "",
      };
      fixtures.users.push(user);
      // Confirmation by e-mail: a user without a session.
      json(response, 200, { ...userRecord(user), email_confirmed_at: null });
      return;
    }
    if (path === "/auth/v1/user") {
      const user = bearerUser(request);
      if (!user) json(response, 401, { code: "bad_jwt", msg: "invalid JWT" });
      else json(response, 200, userRecord(user));
      return;
    }
    if (path === "/auth/v1/logout") {
      tokens.delete((request.headers.authorization ?? "").replace(/^Bearer /, ""));
      response.writeHead(204);
      response.end();
      return;
    }

    const table = /^\/rest\/v1\/(playlists|tracks)$/.exec(path)?.[1];
    if (table && request.method === "GET") {
      let rows = table === "playlists" ? fixtures.playlists : fixtures.tracks;
      for (const [column, value] of filtersOf(query)) {
        rows = rows.filter((row) => String(row[column]) === value);
      }
      if (query.order === "created_at.desc") {
        rows = [...rows].sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)));
      }
      const { embedTracks } = parseSelect(query.select ?? "*");
      const shaped = rows.map((row) => {
        const own = { ...row };
        if (table !== "playlists" || !embedTracks) return own;
        const tracks = fixtures.tracks.filter((track) => track.playlist_id === row.id);
        return {
          ...own,
          tracks: tracks.map((track) => pick(track, embedTracks)),
        };
      });
      const single = (request.headers.accept ?? "").includes("vnd.pgrst.object+json");
      if (!single) json(response, 200, shaped);
      else if (shaped.length !== 1)
        json(response, 406, {
          code: "PGRST116",
          message: "JSON object requested, multiple (or no) rows returned",
          details: `The result contains ${shaped.length} rows`,
          hint: null,
        });
      else json(response, 200, shaped[0]);
      return;
    }

    const objectPath = /^\/storage\/v1\/object\/audio-tracks\/(.*)$/.exec(path)?.[1];
    if (objectPath !== undefined && request.method === "GET") {
      const object = fixtures.objects.get(objectPath);
      if (!object) {
        json(response, 400, {
          statusCode: "404",
          error: "not_found",
          message: "Object not found",
        });
        return;
      }
      response.writeHead(200, object.type ? { "Content-Type": object.type } : {});
      response.end(Buffer.from(object.bytes));
      return;
    }

    json(response, 404, {
      message: `no stand-in for ${request.method} ${path}`,
    });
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
  });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    fixtures,
    requests,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
