-- The rules added after the first migrations: no emptying or triggers through the API roles,
-- audio paths only in the owner's folder, audio gone with its account, AIFF taken.
begin;
create extension if not exists pgtap;
\ir seed-two-coaches.sql
select plan(16);

select ok(not has_table_privilege(role, 'public.' || tab, privilege),
  role || ' may not ' || privilege || ' ' || tab)
from (values ('authenticated'), ('anon')) as roles (role),
  (values ('playlists'), ('tracks')) as tables (tab),
  (values ('TRUNCATE'), ('TRIGGER')) as privileges (privilege)
where role = 'authenticated' or privilege = 'TRUNCATE';
select ok(has_table_privilege('authenticated', 'public.tracks', 'SELECT, INSERT, UPDATE, DELETE'),
  'a coach still reads and writes tracks');

select results_eq(
  $$select 'audio/aiff' = any(allowed_mime_types), 'audio/x-aiff' = any(allowed_mime_types)
    from storage.buckets where id = 'audio-tracks'$$,
  $$values (true, true)$$, 'the bucket takes AIFF');

set local role authenticated;
set local request.jwt.claims to :'claims_a';
select throws_ok(
  format('insert into public.tracks (id, playlist_id, title, duration, storage_path) values (gen_random_uuid(), %L, %L, 1, %L)',
    :list_a, 'Borrowed', :coach_b || '/' || :list_b || '/' || :track_b),
  '42501', null, 'A cannot add a track naming B''s audio');
select throws_ok(
  format('update public.tracks set storage_path = %L where id = %L',
    :coach_b || '/' || :list_b || '/' || :track_b, :track_a),
  '42501', null, 'A cannot point a track at B''s audio');
select throws_ok(
  format('insert into public.tracks (id, playlist_id, title, duration, storage_path) values (gen_random_uuid(), %L, %L, 1, %L)',
    :list_a, 'Loose', 'loose.wav'),
  '42501', null, 'A cannot add a track naming audio outside any folder');
select lives_ok(
  format('insert into public.tracks (id, playlist_id, title, duration, storage_path) values (gen_random_uuid(), %L, %L, 1, %L)',
    :list_a, 'Own', :coach_a || '/' || :list_a || '/own'),
  'A adds a track naming audio in A''s folder');
select throws_ok('truncate public.tracks', '42501', null, 'A cannot empty the tracks');

reset role;
delete from auth.users where id = :coach_a;
select is_empty(
  format($$select 1 from storage.objects where bucket_id = 'audio-tracks' and name like %L$$, :coach_a || '/%'),
  'deleting A''s account takes A''s audio');
select results_eq(
  $$select count(*)::int from storage.objects where bucket_id = 'audio-tracks'$$,
  array[1], 'B''s audio stays');
select is_empty(format('select 1 from public.playlists where user_id = %L', :coach_a),
  'and A''s playlists are gone with the account');

select * from finish();
rollback;
