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
  // Each access token stops working at its expiry, as the service's do.
  const accessTokens = new Map<string, { user: Account; expiresAt: number }>();
  const refreshTokens = new Map<string, Account>();
  let lifetimeSeconds = 3600;

  const live = (token: string) => {
    const held = accessTokens.get(token);
    return held && Date.now() < held.expiresAt ? held.user : null;
  };

  function session(user: Account) {
    const now = Math.floor(Date.now() / 1000);
    const lifetime = lifetimeSeconds;
    const claims = { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated" };
    const access = [
      base64url({ alg: "HS256", typ: "JWT" }),
      base64url({ ...claims, exp: now + lifetime, iat: now, session_id: randomUUID() }),
      "stand-in-signature",
    ].join(".");
    const refresh = randomUUID();
    accessTokens.set(access, { user, expiresAt: Date.now() + lifetime * 1000 });
    refreshTokens.set(refresh, user);
    return {
      access_token: access,
      token_type: "bearer",
      expires_in: lifetime,
      expires_at: now + lifetime,
      refresh_token: refresh,
      user: userRecord(user),
    };
  }

  const bearer = (authorization: string | null | undefined) =>
    (authorization ?? "").replace(/^Bearer /i, "");

  return {
    session,

    /** How long the tokens given from now on last; the service's default is an hour. */
    setTokenLifetime(seconds: number) {
      lifetimeSeconds = seconds;
    },

    /** A token the service gave that has run out, as against one it never gave. */
    isExpired: (authorization: string | null | undefined) => {
      const held = accessTokens.get(bearer(authorization));
      return !!held && Date.now() >= held.expiresAt;
    },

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

    userOf: (authorization: string | null | undefined) => live(bearer(authorization)),

    signOut(authorization: string | null | undefined) {
      accessTokens.delete(bearer(authorization));
    },

    /** The caller a request runs as; null for a token the service never gave. */
    callerOf(authorization: string | null | undefined): Caller | null {
      const token = bearer(authorization);
      if (!token || token === anonKey) return { role: "anon", claims: { role: "anon" } };
      const user = live(token);
      if (!user) return null;
      return {
        role: "authenticated",
        claims: { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated" },
      };
    },
  };
}

export type AuthService = ReturnType<typeof authService>;
