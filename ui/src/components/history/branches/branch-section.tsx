import { ChevronDownIcon, ChevronRightIcon, PlusIcon, SearchIcon, XIcon } from 'lucide-react'
import { type ReactNode, useMemo, useState } from 'react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { branchQuery, matchBranches } from './branch-search'
import { BranchTreeRow } from './branch-tree-row'
import { buildBranchTree } from './build-branch-tree'
import { CountPill } from './count-pill'
import { useFolderChoices } from './use-folder-choices'

export interface BranchSectionProps {
  title: string
  icon: ReactNode
  branches: BranchInfo[]
  defaultOpen?: boolean
  onCreateBranch?: () => void
  onDeleteBranch?: (branch: BranchInfo) => void
  onSwitchBranch?: (branch: BranchInfo) => void
  searchable?: boolean
  searchPlaceholder?: string
}

/** One titled, collapsible branch tree with its count, optional create button and search box. */
export function BranchSection({
  title,
  icon,
  branches,
  defaultOpen = true,
  onCreateBranch,
  onDeleteBranch,
  onSwitchBranch,
  searchable = false,
  searchPlaceholder,
}: BranchSectionProps) {
  const { t } = useTranslation()
  const [open, setOpen] = useState(defaultOpen)
  const [searchText, setSearchText] = useState('')
  const query = searchable ? branchQuery(searchText) : ''
  const searching = query !== ''
  const matching = useMemo(() => matchBranches(branches, query), [branches, query])
  const tree = useMemo(() => buildBranchTree(matching), [matching])
  const { isFolderExpanded, onToggleFolder, clearChoices } = useFolderChoices(tree, searching)

  const changeSearch = (text: string) => {
    setSearchText(text)
    clearChoices()
  }
  const Chevron = open ? ChevronDownIcon : ChevronRightIcon

  return (
    <section className="flex min-w-0 flex-col gap-1">
      <div
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="group hover:bg-muted/60 flex cursor-pointer items-center gap-1.5 rounded-md px-2 py-1.5 select-none"
      >
        <Chevron className="text-muted-foreground size-3.5 shrink-0" />
        {icon}
        <span className="min-w-0 flex-1 truncate text-xs font-semibold tracking-wide uppercase">
          {title}
        </span>
        {onCreateBranch && (
          <button
            type="button"
            title={t('repo.create_branch')}
            aria-label={t('repo.create_branch')}
            onClick={(event) => {
              event.stopPropagation()
              onCreateBranch()
            }}
            className="text-muted-foreground hover:bg-muted hover:text-foreground shrink-0 rounded p-0.5 opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
          >
            <PlusIcon className="size-3.5" />
          </button>
        )}
        <CountPill>
          {searching ? `${matching.length} / ${branches.length}` : branches.length}
        </CountPill>
      </div>
      {open && (
        <div className="flex min-w-0 flex-col">
          {searchable && (
            <div className="relative mb-1 px-1">
              <SearchIcon className="text-muted-foreground pointer-events-none absolute top-1/2 left-3 size-3.5 -translate-y-1/2" />
              <input
                type="text"
                value={searchText}
                placeholder={searchPlaceholder ?? t('repo.search_branches')}
                onChange={(event) => changeSearch(event.target.value)}
                className="border-input placeholder:text-muted-foreground focus-visible:ring-ring/50 h-7 w-full rounded-md border bg-transparent pr-7 pl-7 text-xs outline-none focus-visible:ring-2"
              />
              {searchText !== '' && (
                <button
                  type="button"
                  title={t('repo.clear_search')}
                  aria-label={t('repo.clear_search')}
                  onClick={() => changeSearch('')}
                  className="text-muted-foreground hover:text-foreground absolute top-1/2 right-2.5 -translate-y-1/2 rounded p-0.5"
                >
                  <XIcon className="size-3" />
                </button>
              )}
            </div>
          )}
          {tree.length === 0 ? (
            // Under the search box an empty list needs no mark of its own: the box and the count say it.
            (searching || !searchable) && (
              <p className="text-muted-foreground px-3 py-1 text-xs italic">
                {searching ? t('repo.no_matching_branches') : '-'}
              </p>
            )
          ) : (
            tree.map((node) => (
              <BranchTreeRow
                key={node.id}
                node={node}
                isFolderExpanded={isFolderExpanded}
                onToggleFolder={onToggleFolder}
                onDeleteBranch={onDeleteBranch}
                onSwitchBranch={onSwitchBranch}
              />
            ))
          )}
        </div>
      )}
    </section>
  )
}
