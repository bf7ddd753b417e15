// The stand-in's authentication service: accounts in auth.users with hashed passwords, sessions
// as bearer tokens held in memory, and the caller each token stands for.
import { randomUUID } from "node:crypto";
import type pg from "pg";
import type { Caller } from "./database";

export interface Account {
  id: string;
  email: string;
  fullName: string;
}

const base64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");

export function userRecord(user: Account) {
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

const ACCOUNT_COLUMNS = "id, email, coalesce(raw_user_meta_data ->> 'full_name', '') as full_name";

const account = (row: { id: string; email: string; full_name: string }): Account => ({
  id: row.id,
  email: row.email,
  fullName: row.full_name,
});

export function authService(pool: pg.Pool, anonKey: string) {
  const accessTokens = new Map<string, Account>();
  const refreshTokens = new Map<string, Account>();

  function session(user: Account) {
    const now = Math.floor(Date.now() / 1000);
    const claims = { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated" };
    const access = [
      base64url({ alg: "HS256", typ: "JWT" }),
      base64url({ ...claims, exp: now + 3600, iat: now, session_id: randomUUID() }),
      "stand-in-signature",
    ].join(".");
    const refresh = randomUUID();
    accessTokens.set(access, user);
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

  const bearer = (authorization: string | null | undefined) =>
    (authorization ?? "").replace(/^Bearer /i, "");

  return {
    session,

    async signIn(email: string, password: string): Promise<Account | null> {
      const { rows } = await pool.query(
        `select ${ACCOUNT_COLUMNS} from auth.users
         where email = $1 and encrypted_password = crypt($2, encrypted_password)`,
        [email, password],
      );
      return rows[0] ? account(rows[0]) : null;
    },

    /** A new unconfirmed account, or null when the address is taken. */
    async signUp(email: string, password: string, fullName: string): Promise<Account | null> {
      const { rows } = await pool.query(
        `insert into auth.users (email, encrypted_password, raw_user_meta_data)
         values ($1, crypt($2, gen_salt('bf', 4)), $3)
         on conflict (email) do nothing
         returning ${ACCOUNT_COLUMNS}`,
        [email, password, { full_name: fullName }],
      );
      return rows[0] ? account(rows[0]) : null;
    },

    refresh: (token: string) => refreshTokens.get(token) ?? null,

    userOf: (authorization: string | null | undefined) =>
      accessTokens.get(bearer(authorization)) ?? null,

    signOut(authorization: string | null | undefined) {
      accessTokens.delete(bearer(authorization));
    },

    /** The caller a request runs as; null for a token the service never gave. */
    callerOf(authorization: string | null | undefined): Caller | null {
      const token = bearer(authorization);
      if (!token || token === anonKey) return { role: "anon", claims: { role: "anon" } };
      const user = accessTokens.get(token);
      if (!user) return null;
      return {
        role: "authenticated",
        claims: { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated" },
      };
    },
  };
}

export type AuthService = ReturnType<typeof authService>;
